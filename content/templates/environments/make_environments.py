# Writes the environment scenes' scenery, sky materials, scroll and cloud clips and the cloud
# templates' puffs. Run from anywhere: python3 content/templates/environments/make_environments.py
# The scenes' other nodes (loader, music, lighting, sky camera) are kept as they are.
import json, os, random
C = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
CH = 400          # chunk length along z; the scroll clip moves one chunk per pass
VIS = 30.0        # scenery parallax speed, units/s
NCH = 5
# Height of the sea and of the canyon floor. The plane flies low over it, so that the boats and
# trucks that run on it stay inside the reach of the gunner's aim (the enemy templates' surface
# followers hold their vehicles at this height; a worlds test keeps both in step).
SURFACE = -8
def r2(v): return [round(x, 2) for x in v]
# The scene buffer is a quarter of the window's width and the scenery is seen from tens to
# hundreds of units away, so round shapes get only as many sides as reach a few pixels there
# (the primitives' default of 24 sides and 12 rings is meant for close-up models). Caps and
# snow on a round shape use its count, so their facets line up with it.
def part(shape, size, color, pos, rot=None, seg=None, rings=None):
    prim = {"shape": shape, "size": r2(size), "color": color}
    if seg: prim["segments"] = seg
    if rings: prim["rings"] = rings
    p = {"primitive": prim, "position": r2(pos)}
    if rot: p["rotation"] = r2(rot)
    return p
# A thin slab lying on a flat surface shows only its top: a plane (two triangles) at the top's
# height draws the same picture as a box (twelve).
def flat(size, color, top, rot=None):
    return part("plane", [size[0], 1, size[2]], color, [top[0], top[1], top[2]], rot)
def mesh(name, parts, shadows="Off", pos=(0, 0, 0)):
    return {"name": name, "position": r2(pos), "components": [{"type": "MeshRenderer", "shadowCasting": shadows, "parts": parts}]}
def dump(path, obj):
    with open(path, 'w') as f: json.dump(obj, f, indent=1); f.write('\n')

# ---------------- coast ----------------
def coast_chunk():
    rnd = random.Random(5)
    Y = SURFACE
    shore, land, foam, islands, boats = [], [], [], [], []
    # The coastline on the left: shallow water, beach, grass, with a gentle wave in its edge.
    shore.append(part("box", [70, 0.4, CH], "#3AA6C0", [-95, Y + 0.05, CH / 2]))
    shore.append(part("box", [40, 1.2, CH], "#EED9A0", [-140, Y + 0.5, CH / 2]))
    land.append(part("box", [260, 3, CH], "#5FA84F", [-290, Y + 1.5, CH / 2]))
    for k in range(6):
        z = k * CH / 6 + rnd.uniform(0, 30)
        shore.append(part("cylinder", [rnd.uniform(30, 55), 1.2, rnd.uniform(40, 70)], "#EED9A0", [-122 + rnd.uniform(-6, 6), Y + 0.5, z], seg=12))
    # Hills and rocks inland.
    for k in range(5):
        z = k * CH / 5 + rnd.uniform(0, 60)
        h = rnd.uniform(40, 90); w = rnd.uniform(80, 140)
        land.append(part("cone", [w, h, w * 0.8], "#4C8F45", [-250 - rnd.uniform(0, 80), Y + h / 2 + 2, z], seg=12))
        land.append(part("cone", [w * 0.5, h * 0.9, w * 0.45], "#8A7D66", [-230 - rnd.uniform(0, 60), Y + h * 0.45 + 2, z + 20], seg=9))
    # Palms on the beach.
    for k in range(8):
        z = rnd.uniform(0, CH); x = -150 - rnd.uniform(0, 25); h = rnd.uniform(9, 14)
        land.append(part("cylinder", [1.2, h, 1.2], "#8B6B47", [x, Y + 1 + h / 2, z], [0, 0, rnd.uniform(-12, 12)], seg=5))
        land.append(part("sphere", [9, 3, 9], "#3E8E3A", [x, Y + 1 + h, z], seg=8, rings=4))
    # A lighthouse on the point.
    land.append(part("cylinder", [6, 26, 6], "#F5F5F0", [-150, Y + 14, 200], seg=10))
    for b in range(3):
        land.append(part("cylinder", [6.2, 3, 6.2], "#D0403A", [-150, Y + 6 + b * 8, 200], seg=10))
    land.append(part("cone", [7, 5, 7], "#D0403A", [-150, Y + 29.5, 200], seg=10))
    # Foam and sun glitter on the open sea.
    for k in range(70):
        x = rnd.uniform(-60, 420); z = rnd.uniform(0, CH)
        foam.append(flat([rnd.uniform(3, 9), 0.2, rnd.uniform(0.8, 1.8)], rnd.choice(["#E8F6FF", "#CFE9F7", "#A9D6F0"]), [x, Y + 0.25, z], [0, rnd.uniform(-20, 20), 0]))
    for k in range(12):
        x = rnd.uniform(-40, 400); z = rnd.uniform(0, CH)
        # Dark patches: a cone this flat looks like a disc from above, with half a cylinder's triangles.
        foam.append(part("cone", [rnd.uniform(20, 50), 0.1, rnd.uniform(12, 30)], "#2878B8", [x, Y + 0.08, z], seg=12))
    # Islands to the right.
    for (x, z, s) in [(90, 60, 0.8), (210, 250, 1.3), (140, 330, 0.6), (330, 140, 1.5)]:
        islands.append(part("cylinder", [108 * s, 2, 90 * s], "#E8D9A8", [x, Y + 0.5, z], seg=14))
        islands.append(part("cone", [90 * s, 40 * s, 72 * s], "#4C9A4A", [x, Y + 20 * s, z], seg=12))
        islands.append(part("cone", [50 * s, 52 * s, 45 * s], "#7A6F5A", [x + 13 * s, Y + 26 * s, z + 9 * s], seg=9))
    # Sailing boats.
    for (x, z) in [(30, 120), (-55, 310), (70, 380)]:
        boats.append(part("box", [3, 1.4, 9], "#FFFFFF", [x, Y + 0.7, z]))
        boats.append(part("cone", [3.5, 9, 0.4], "#F7F3E8", [x, Y + 6, z + 0.5], seg=6))
    return [mesh("Shore", shore), mesh("Land", land, "On"), mesh("Foam", foam), mesh("Islands", islands, "On"), mesh("Boats", boats, "On")]

# ---------------- canyon ----------------
def canyon_chunk():
    rnd = random.Random(11)
    Y = SURFACE
    floor, rock, snow, pines = [], [], [], []
    floor.append(flat([26, 0.3, CH], "#9CC6E0", [0, Y + 0.25, CH / 2]))       # the frozen river
    floor.append(flat([4, 0.4, CH], "#C9DFEC", [-14, Y + 0.35, CH / 2]))
    floor.append(flat([4, 0.4, CH], "#C9DFEC", [14, Y + 0.35, CH / 2]))
    for k in range(10):
        floor.append(flat([rnd.uniform(1, 3), 0.35, rnd.uniform(8, 20)], "#E6F2FA", [rnd.uniform(-10, 10), Y + 0.375, rnd.uniform(0, CH)], [0, rnd.uniform(-30, 30), 0]))
    # The ice road the gun trucks drive: a packed lane with two ruts on each side of the river.
    for lane in (-7, 7):
        floor.append(flat([4.6, 0.42, CH], "#D7E3EC", [lane, Y + 0.42, CH / 2]))
        for rut in (-1.1, 1.1):
            floor.append(flat([0.45, 0.46, CH], "#9FB2C2", [lane + rut, Y + 0.46, CH / 2]))
    for side in (-1, 1):
        z = 0.0
        while z < CH:
            d = rnd.uniform(28, 48)
            if z + d > CH: d = CH - z
            h = rnd.uniform(45, 85); inner = rnd.uniform(48, 62); w = 60
            x = side * (inner + w / 2)
            col = rnd.choice(["#6B6259", "#786D62", "#5E574F"])
            rock.append(part("box", [w, h, d + 2], col, [x, Y + h / 2, z + d / 2]))
            # Ledges and a snow cap on every block.
            rock.append(part("box", [8, h * 0.35, d * 0.7], "#857A6E", [side * (inner - 2), Y + h * 0.17, z + d / 2]))
            snow.append(part("box", [w + 1, 2.2, d + 2.6], "#F4F7FA", [x, Y + h + 1, z + d / 2]))
            snow.append(part("box", [3, 1, d * 0.6], "#EEF3F8", [side * (inner - 1), Y + h * 0.34 + 0.4, z + d / 2]))
            z += d
        # Peaks behind the walls.
        for k in range(3):
            pz = k * CH / 3 + rnd.uniform(0, 60); ph = rnd.uniform(110, 170); pw = rnd.uniform(90, 130)
            px = side * rnd.uniform(150, 230)
            rock.append(part("cone", [pw, ph, pw], "#6F6A66", [px, Y + ph / 2, pz], seg=10))
            snow.append(part("cone", [pw * 0.42, ph * 0.42, pw * 0.42], "#F6F9FC", [px, Y + ph * 0.79 + 0.5, pz], seg=10))
    # Pines and boulders on the snow between river and walls.
    for k in range(34):
        side = rnd.choice((-1, 1)); x = side * rnd.uniform(20, 46); z = rnd.uniform(0, CH); h = rnd.uniform(7, 13)
        pines.append(part("cylinder", [0.9, 2, 0.9], "#5A4030", [x, Y + 1, z], seg=4))
        pines.append(part("cone", [h * 0.55, h, h * 0.55], rnd.choice(["#2F5A3C", "#2A5035", "#35664A"]), [x, Y + 2 + h / 2, z], seg=7))
        snow.append(part("cone", [h * 0.22, h * 0.3, h * 0.22], "#F4F8FB", [x, Y + 2 + h * 0.86, z], seg=7))
    for k in range(10):
        side = rnd.choice((-1, 1)); s = rnd.uniform(3, 7)
        rock.append(part("sphere", [s * 1.3, s, s], "#8A847E", [side * rnd.uniform(18, 44), Y + s * 0.3, rnd.uniform(0, CH)], seg=8, rings=5))
    # The snow sits on the rock and the pines and matches their outline, so its shadow would fall
    # inside theirs: drawing it into the shadow map again is paid for nothing.
    return [mesh("Floor", floor), mesh("Rock", rock, "On"), mesh("Snow", snow), mesh("Pines", pines, "On")]

os.makedirs(f'{C}/templates/environments', exist_ok=True)
for name, kids in (("CoastChunk", coast_chunk()), ("CanyonChunk", canyon_chunk())):
    dump(f'{C}/templates/environments/{name}.json', {"name": name, "children": kids})

dump(f'{C}/assets/worlds/ScenerySlide.json', {"type": "AnimationClip", "loop": True, "length": round(CH / VIS, 4), "tracks": [
    {"path": "", "property": "LocalPosition", "interpolation": "Linear",
     "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": round(CH / VIS, 4), "value": [0, 0, -CH]}]}]})
dump(f'{C}/assets/worlds/CloudRush.json', {"type": "AnimationClip", "loop": False, "length": 12, "tracks": [
    {"path": "Puff", "property": "LocalPosition", "interpolation": "Linear",
     "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 12, "value": [0, 0, -12 * VIS]}]}]})
dump(f'{C}/assets/worlds/CoastSky.json', {"type": "Material", "shader": "Sky", "color": "#8CC8F0", "colors": [
    {"name": "_SkyColor", "value": "#2F7FD8"}, {"name": "_HorizonColor", "value": "#CBE8F8"}, {"name": "_GroundColor", "value": "#2A78B2"}],
    "floats": [{"name": "_Exponent", "value": 0.6}]})
dump(f'{C}/assets/worlds/CanyonSky.json', {"type": "Material", "shader": "Sky", "color": "#C8D6E6", "colors": [
    {"name": "_SkyColor", "value": "#5F7FAE"}, {"name": "_HorizonColor", "value": "#E4EAF0"}, {"name": "_GroundColor", "value": "#E9EEF3"}],
    "floats": [{"name": "_Exponent", "value": 0.8}]})

def scroller(chunk):
    return {"name": "Scroller", "components": [{"type": "ClipPlayer", "clips": ["ScenerySlide"], "playAutomatically": True}],
            "children": [{"name": f"Chunk{i}", "include": chunk, "position": [0, 0, -CH + i * CH]} for i in range(NCH)]}

def layer(name, color, size, speed, rate, life, box, pos, rot, gravity, drag=0.0):
    """One particle layer of a weather curtain, fading in and out over its life so the curtain has
    no hard edges where it starts and ends."""
    fade = {"keys": [{"time": 0, "color": "#FFFFFF00"}, {"time": 0.15, "color": "#FFFFFFFF"},
                     {"time": 0.8, "color": "#FFFFFFFF"}, {"time": 1, "color": "#FFFFFF00"}]}
    return {"name": name, "position": list(pos), "rotation": list(rot), "components": [{
        "type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 5, "prewarm": False,
        "startLifetime": {"min": round(life * 0.8, 3), "max": life}, "startSpeed": {"min": round(speed * 0.8, 3), "max": speed},
        "startSize": {"min": size[0], "max": size[1]}, "startColor": {"min": color[0], "max": color[1]},
        "colorOverLifetime": fade, "rateOverTime": rate, "maxParticles": int(rate * life * 1.2),
        "simulationSpace": "World", "gravityModifier": gravity, "drag": drag,
        "shape": {"type": "Box", "boxSize": list(box)}}]}

def curtain(name, interval, isOpen, layers):
    """A weather curtain: a far layer that fills the route ahead and a near one whose few big
    particles sweep past the camera, switched together by the curtain's timer."""
    return {"name": name, "components": [{"type": "OpenDoor", "systems": [f"Scenery/{name}/{l['name']}" for l in layers],
                                          "interval": interval, "isOpen": isOpen}], "children": layers}

def write_scene(path, sky, fog, sun, sea, chunk, curtainNode):
    d = json.load(open(path))
    keep = {n["name"]: n for n in d["nodes"]}
    for c in keep["SkyCamera"]["components"]:
        if c["type"] == "Camera": c["clearFlags"] = "Skybox"; c["backgroundColor"] = fog["fogColor"]
    keep["Sun"] = sun
    env = {"name": "Environment", "components": [dict({"type": "SceneEnvironment", "skybox": sky}, **fog)]}
    scenery = {"name": "Scenery", "children": [sea, scroller(chunk), curtainNode]}
    d["nodes"] = [keep["SceneLoader"], keep["Music"], keep["Sun"], keep["Lighting"], env, keep["SkyCamera"], scenery]
    dump(path, d)

write_scene(f'{C}/scenes/EnvCoast.json', "CoastSky",
            {"ambientColor": "#A9C9E6", "ambientIntensity": 0.4, "fog": True, "fogMode": "Linear", "fogColor": "#CBE8F8", "fogStart": 260, "fogEnd": 1150},
            {"name": "Sun", "rotation": [48, -35, 0], "components": [{"type": "Light", "lightType": "Directional", "color": "#FFF2D8", "intensity": 1.15, "shadows": "Soft", "shadowStrength": 0.55}]},
            mesh("Sea", [part("plane", [4000, 1, 3000], "#1E6AA8", [0, 0, 0])], pos=(0, SURFACE, 700)),
            # Rain: pale drops driven at the plane and down; the near ones are big enough to read as
            # drops on the reduced scene buffer.
            "CoastChunk", curtain("RainShower", 12, True, [
                layer("Particles", ["#C4D6E6D0", "#F0F6FCFF"], (0.3, 0.5), 34, 520, 1.5,
                      box=(56, 30, 40), pos=(0, 14, 58), rot=(30, 180, 0), gravity=0.6),
                layer("NearDrops", ["#D8E6F2C0", "#FFFFFFF0"], (0.14, 0.24), 22, 160, 1.1,
                      box=(26, 16, 10), pos=(0, 12, 10), rot=(35, 180, 0), gravity=0.6)]))
write_scene(f'{C}/scenes/EnvCanyon.json', "CanyonSky",
            {"ambientColor": "#C9D6E8", "ambientIntensity": 0.6, "fog": True, "fogMode": "Linear", "fogColor": "#E4EAF0", "fogStart": 140, "fogEnd": 820},
            {"name": "Sun", "rotation": [30, 115, 0], "components": [{"type": "Light", "lightType": "Directional", "color": "#FFF0E0", "intensity": 1.05, "shadows": "Soft", "shadowStrength": 0.6}]},
            mesh("Snowfield", [part("plane", [4000, 1, 3000], "#E9EEF3", [0, 0, 0])], pos=(0, SURFACE, 700)),
            # Snow: big soft flakes that drift down and towards the plane, slowed by the air.
            "CanyonChunk", curtain("Snowfall", 10, False, [
                layer("Particles", ["#F2F6FFD0", "#FFFFFFFF"], (0.3, 0.6), 16, 260, 3.4,
                      box=(64, 34, 50), pos=(0, 16, 60), rot=(18, 180, 0), gravity=0.08, drag=0.25),
                layer("NearFlakes", ["#FFFFFFB0", "#FFFFFFF0"], (0.12, 0.22), 12, 70, 2.2,
                      box=(28, 18, 12), pos=(0, 13, 12), rot=(25, 180, 0), gravity=0.08, drag=0.25)]))

# Clouds: the puff rushes towards the camera while the cloud drifts on the wind.
for name, scale in (("CloudSmall", 2.2), ("CloudLarge", 2.8)):
    p = f'{C}/templates/level/{name}.json'
    t = json.load(open(p))
    puffs = [c for c in t.get("children", []) if c.get("name") == "Puff"]
    if puffs:
        puffs[0]["scale"] = [scale] * 3
        dump(p, t)
        continue
    meshc = [c for c in t["components"] if c["type"] == "MeshRenderer"]
    others = [c for c in t["components"] if c["type"] != "MeshRenderer"]
    t["components"] = others + [{"type": "ClipPlayer", "clips": ["CloudRush"], "playAutomatically": True}]
    t["children"] = [{"name": "Puff", "scale": [scale] * 3, "components": meshc}] + t.get("children", [])
    dump(p, t)
