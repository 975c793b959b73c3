#!/usr/bin/env python3
"""Writes the enemy templates (planes, vehicles, the gunner figure) and the enemy effect templates.

The models are built from mesh primitives. Inside every unit the body is modelled nose along +z,
span along x, up along y, under a node turned so that the nose points along +x of the world (the
direction the whole flight travels); the roll node between them turns about the fuselage.

Run from anywhere: python3 content/templates/enemies/make_enemies.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
EFFECTS = os.path.join(HERE, "..", "effects")

# ---- palette ------------------------------------------------------------------------------------------
HULL = "#E8E8E8"       # painted at preload with the unit's colour
HULL_DARK = "#B8B8B8"
METAL = "#5C6670"
METAL_DARK = "#3A4048"
GLASS = "#8FD3FF"
SKIN = "#E0B48A"
HELMET = "#5B4632"
UNIFORM = "#4E6B3A"
BLADE = "#2B2B2B"
HUB = "#C8A030"
CRATE = "#A8743A"
CRATE_DARK = "#7A5226"
GOLD = "#F4C542"
ARMOUR = "#6F7A66"


def prim(shape, size, color, pos=(0, 0, 0), rot=(0, 0, 0)):
    part = {"primitive": {"shape": shape, "size": list(size), "color": color}}
    if any(pos):
        part["position"] = list(pos)
    if any(rot):
        part["rotation"] = list(rot)
    return part


def mesh(*parts):
    return {"type": "MeshRenderer", "parts": list(parts)}


def box_collider(size, center=None):
    c = {"type": "BoxCollider", "size": list(size)}
    if center:
        c["center"] = list(center)
    return c


def node(name, pos=None, rot=None, comps=(), children=(), tag=None, active=None, scale=None):
    n = {"name": name}
    if tag:
        n["tag"] = tag
    if active is not None:
        n["active"] = active
    if pos is not None:
        n["position"] = list(pos)
    if rot is not None:
        n["rotation"] = list(rot)
    if scale is not None:
        n["scale"] = scale
    if comps:
        n["components"] = list(comps)
    if children:
        n["children"] = list(children)
    return n


def hit_node(name, pos, parts, collider, children=(), rot=None, extra=()):
    """A piece that is hit on its own: tagged weak point, flashes when hit."""
    return node(name, pos=pos, rot=rot, tag="Enemy_CriticalPoint",
                comps=[mesh(*parts), box_collider(collider), {"type": "ModelOutliner"}, *extra],
                children=children)


def particles(color_min, color_max, rate, size, life, speed, gravity, space="Local", looping=True,
              burst=0, shape=None, duration=1.0, play=False):
    p = {
        "type": "ParticleSystem",
        "playOnAwake": play,
        "looping": looping,
        "duration": duration,
        "startLifetime": {"min": life[0], "max": life[1]},
        "startSpeed": {"min": speed[0], "max": speed[1]},
        "startSize": {"min": size[0], "max": size[1]},
        "startColor": {"min": color_min, "max": color_max},
        "rateOverTime": rate,
        "simulationSpace": space,
        "gravityModifier": gravity,
        "shape": shape or {"type": "Cone", "radius": 0.2, "angle": 20},
    }
    if burst:
        p["bursts"] = [{"time": 0, "count": burst}]
    return p


def smoke(name, pos, heavy=False):
    """A switcher with smoke (and fire for heavy damage); stopped until the unit asks for it."""
    children = [node("Smoke", rot=(-90, 0, 0), comps=[
        particles("#5A5A5ACC", "#9A9A9A99", 16 if heavy else 10, (0.5, 1.1), (0.9, 1.5), (1.0, 2.0), -0.15)])]
    if heavy:
        children.append(node("Fire", rot=(-90, 0, 0), comps=[
            particles("#FF7A1ADD", "#FFC040CC", 18, (0.3, 0.6), (0.25, 0.45), (1.0, 2.0), -0.05)]))
    return node(name, pos=pos, comps=[{"type": "ParticleSwitcher"}], children=children)


def muzzle_flash():
    return particles("#FFE080FF", "#FF9A30FF", 0, (0.35, 0.6), (0.05, 0.09), (0.5, 1.0), 0, looping=False,
                     burst=6, duration=0.1, shape={"type": "Cone", "radius": 0.05, "angle": 25})


def propeller(pos, blade=1.6):
    return node("Propeller", pos=pos, comps=[
        mesh(prim("box", (0.1, blade, 0.06), BLADE), prim("box", (blade, 0.1, 0.06), BLADE),
             prim("cone", (0.3, 0.3, 0.3), HUB, rot=(90, 0, 0), pos=(0, 0, 0.08))),
        {"type": "PartRotator", "rotationAxis": [0, 0, 32]}])


def pilot_node(name, pos):
    """A pilot under a canopy; shot out, the canopy goes and the pilot falls as a ragdoll."""
    return node(name, pos=pos, tag="Enemy_CriticalPoint", comps=[
        box_collider((0.55, 0.5, 0.85)), {"type": "ModelOutliner"},
        {"type": "Gunner", "AnimatedTransform": f"@{name}/Animated", "RagdollTransform": f"@{name}/Ragdoll"},
    ], children=[
        node("Animated", comps=[mesh(prim("sphere", (0.55, 0.5, 0.85), GLASS),
                                     prim("sphere", (0.3, 0.3, 0.3), SKIN, pos=(0, 0.02, 0.05)),
                                     prim("sphere", (0.32, 0.18, 0.32), HELMET, pos=(0, 0.12, 0.05)))]),
        node("Ragdoll", active=False, children=[
            node("Torso", pos=(0, -0.1, 0.05), comps=[mesh(prim("capsule", (0.3, 0.4, 0.24), UNIFORM)),
                                                      {"type": "BoxCollider", "size": [0.3, 0.4, 0.24]},
                                                      {"type": "RigidBody", "mass": 0.5}]),
            node("Head", pos=(0, 0.15, 0.05), comps=[mesh(prim("sphere", (0.3, 0.3, 0.3), SKIN),
                                                     prim("sphere", (0.32, 0.18, 0.32), HELMET, pos=(0, 0.1, 0))),
                                                     {"type": "SphereCollider", "radius": 0.15},
                                                     {"type": "RigidBody", "mass": 0.5}]),
        ]),
    ])


def wing(name, x, chord, span, z=0.0, y=0.0, children=()):
    return hit_node(name, (x, y, z), [prim("box", (span, 0.12, chord), HULL),
                                      prim("box", (0.2, 0.13, chord * 0.9), HULL_DARK, pos=(x / abs(x) * span * 0.4, 0, 0))],
                    (span, 0.2, chord), children=children)


def engine(name, pos, length=1.1, radius=0.55, prop=1.6):
    return hit_node(name, pos, [prim("cylinder", (radius, length, radius), METAL, rot=(90, 0, 0)),
                                prim("cylinder", (radius * 1.1, 0.15, radius * 1.1), METAL_DARK, rot=(90, 0, 0),
                                     pos=(0, 0, length * 0.45))],
                    (radius, radius, length),
                    children=[propeller((0, 0, length * 0.55), prop), smoke("Smoke", (0, 0.2, -0.2), heavy=True)])


def wing_gun(z):
    return node("Gun", pos=(0, -0.1, z), comps=[mesh(prim("cylinder", (0.1, 0.7, 0.1), METAL_DARK, rot=(90, 0, 0)))],
                children=[node("Muzzle", pos=(0, 0, 0.4), comps=[muzzle_flash()])])


def gun_mount(name, pos):
    """A pintle gun that turns to the target (+z of the mount is the barrel)."""
    return node(name, pos=pos, comps=[mesh(prim("cylinder", (0.14, 0.9, 0.14), METAL_DARK, rot=(90, 0, 0), pos=(0, 0, 0.35)),
                                           prim("box", (0.25, 0.25, 0.35), METAL))],
                children=[node("Muzzle", pos=(0, 0, 0.85), comps=[muzzle_flash()])])


def plate(name, pos, size=(0.1, 0.55, 0.9)):
    return hit_node(name, pos, [prim("box", size, ARMOUR),
                                prim("box", (size[0] * 1.2, 0.08, size[2] * 0.9), METAL_DARK, pos=(0, size[1] * 0.3, 0))],
                    size)


def turret_refs(spawn_positions):
    """The unit's references into its turret_module(): where it may sit, its pieces and muzzles."""
    return {"SpawnPositions": spawn_positions, "mainObject": "@TurretModule",
            "turretPiece1": "@TurretModule/Base", "turretPiece2": "@TurretModule/Gun2",
            "turretArmorPiece": "@TurretModule/Armor", "firePosition1": "@TurretModule/Base/Muzzle1",
            "firePosition2": "@TurretModule/Gun2/Muzzle2",
            "fireParticleSystem1": "@TurretModule/Base/Muzzle1",
            "fireParticleSystem2": "@TurretModule/Gun2/Muzzle2"}


# The unit's references into its loot_box().
LOOT_BOX_REFS = {"mainObject": "@LootBox", "mainMesh": "@LootBox/Crate", "partObject1": "@LootBox/Lid",
                 "partObject2": "@LootBox/Strap"}


def turret_module(mounts):
    """Two barrels on a ring with an armour shield; the unit picks one of `mounts`."""
    return node("TurretModule", children=[
        # The module turns to the target against the unit: its pieces carry kinematic bodies.
        hit_node("Base", (0, 0, 0), [prim("cylinder", (0.8, 0.25, 0.8), METAL),
                                      prim("cylinder", (0.12, 1.0, 0.12), METAL_DARK, rot=(90, 0, 0), pos=(-0.15, 0.2, 0.5))],
                 (0.8, 0.3, 0.8), children=[node("Muzzle1", pos=(-0.15, 0.2, 1.05), comps=[muzzle_flash()])],
                 extra=[KINEMATIC]),
        hit_node("Gun2", (0.15, 0.2, 0.5), [prim("cylinder", (0.12, 1.0, 0.12), METAL_DARK, rot=(90, 0, 0))],
                 (0.2, 0.2, 1.0), children=[node("Muzzle2", pos=(0, 0, 0.55), comps=[muzzle_flash()])], extra=[KINEMATIC]),
        hit_node("Armor", (0, 0.3, 0.15), [prim("box", (0.75, 0.35, 0.1), ARMOUR)], (0.75, 0.35, 0.12), extra=[KINEMATIC]),
    ]), mounts


def loot_box(pos):
    return node("LootBox", pos=pos, children=[
        hit_node("Crate", (0, 0, 0), [prim("box", (0.8, 0.55, 0.8), CRATE),
                                       prim("box", (0.82, 0.1, 0.82), CRATE_DARK, pos=(0, 0.15, 0)),
                                       prim("box", (0.2, 0.2, 0.05), GOLD, pos=(0, 0, 0.42))], (0.8, 0.55, 0.8)),
        hit_node("Lid", (0, -0.33, 0), [prim("box", (0.85, 0.1, 0.85), CRATE_DARK)], (0.85, 0.12, 0.85)),
        hit_node("Strap", (0, 0, 0), [prim("box", (0.12, 0.6, 0.86), METAL_DARK)], (0.14, 0.6, 0.1)),
    ])


def fuselage(length, radius, nose_len, tail_h, tail_span, tail_z, extra=()):
    return [prim("cylinder", (radius, length, radius), HULL, rot=(90, 0, 0)),
            prim("cone", (radius, nose_len, radius), HULL, rot=(90, 0, 0), pos=(0, 0, length / 2 + nose_len / 2)),
            prim("cone", (radius, length * 0.35, radius), HULL, rot=(-90, 0, 0), pos=(0, 0, -length / 2 - length * 0.17)),
            prim("box", (tail_span, 0.07, 0.6), HULL, pos=(0, radius * 0.2, tail_z)),
            *([prim("box", (0.08, tail_h, 0.9), HULL, pos=(0, tail_h / 2 + radius * 0.3, tail_z))] if tail_h > 0 else []),
            *extra]


MANEUVERS = [
    {"ManeuverPosition": [0, 3, 0], "ManeuverRotation": [0, 0, 12], "ManeuverReturnRotation": [0, 0, -8],
     "ManeuverMoveDuration": 1.2, "ManeuverMoveRotationReturnTime1": 0.4, "ManeuverMoveRotationReturnTime2": 0.35,
     "ManeuverStayDuration": 0.6, "ManeuverReturnTime": 1.1},
    {"ManeuverPosition": [0, -2.5, 0], "ManeuverRotation": [0, 0, -12], "ManeuverReturnRotation": [0, 0, 8],
     "ManeuverMoveDuration": 1.1, "ManeuverMoveRotationReturnTime1": 0.4, "ManeuverMoveRotationReturnTime2": 0.35,
     "ManeuverStayDuration": 0.5, "ManeuverReturnTime": 1.2},
    {"ManeuverPosition": [3.5, 0.5, 0], "ManeuverRotation": [18, 0, 0], "ManeuverReturnRotation": [-14, 0, 0],
     "ManeuverMoveDuration": 1.0, "ManeuverMoveRotationReturnTime1": 0.35, "ManeuverMoveRotationReturnTime2": 0.3,
     "ManeuverStayDuration": 0.8, "ManeuverReturnTime": 1.3, "ManeuverMoveEase": "OutCubic", "ManeuverMoveEase2": "InOutSine"},
    {"ManeuverPosition": [-3, -0.5, 2], "ManeuverRotation": [-22, 0, 0], "ManeuverReturnRotation": [16, 0, 0],
     "ManeuverMoveDuration": 1.3, "ManeuverMoveRotationReturnTime1": 0.45, "ManeuverMoveRotationReturnTime2": 0.4,
     "ManeuverStayDuration": 0.4, "ManeuverReturnTime": 1.2},
]

ROLLS = [
    {"Time": 2.4, "Count": [1, 2], "Pause": 1.6},
    {"Time": 3.0, "Count": [2], "Pause": 2.2},
    {"Time": 2.0, "Count": [1, 1, 3], "Pause": 1.2},
]


def unit(name, *, positioner, scale, body_parts, body_collider, body_children, roll_children, enemy, speed=1.0,
         maneuvers=None, multiplier=0.5, impact=((0, -0.5, 0), (8, 0, -5)), rolls=None):
    U = name
    R = f"{U}/Model/Yaw/Roll"
    enemy = dict(enemy)
    enemy["type"] = "EnemyObject"
    enemy["myBody"] = f"{R}/Body"

    def fix(v):
        if isinstance(v, str) and v.startswith("@"):
            return f"{R}/{v[1:]}"
        if isinstance(v, list):
            return [fix(x) for x in v]
        if isinstance(v, dict):
            return {k: fix(x) for k, x in v.items()}
        return v

    enemy = fix(enemy)
    roll_children = [fix(c) for c in roll_children]
    mans = [dict(m, SpeedMultiplier=speed) for m in (maneuvers or MANEUVERS)]
    return node(U, tag="Enemy", comps=[
        dict(positioner, type="PlaneStartPositioner"),
        {"type": "AnimationController", "graph": "EnemyArrival"},
        enemy,
        {"type": "PositionMover", "Delay": 2.5, "Maneuvers": mans, "ManeuverMultiplier": multiplier,
         "ImpactPositionVector3": list(impact[0]), "ImpactRotationVector3": list(impact[1]),
         "ImpactDuration": 0.08, "RestoreDuration": 0.45},
        {"type": "PlaneRotation", "RotationPatterns": rolls or ROLLS, "RotationObject": R},
    ], children=[
        node("Model", scale=scale, children=[
            node("Yaw", rot=(0, 90, 0), children=[
                # The unit's kinematic body sits on the rolling node, so that its hit volumes stay
                # still against their body while it rolls (nothing to rebuild in the physics world).
                node("Roll", comps=[KINEMATIC], children=[
                    node("Body", tag="Enemy", comps=[mesh(*body_parts), box_collider(body_collider)],
                         children=body_children),
                    *roll_children,
                ])])])])


KINEMATIC = {"type": "RigidBody", "isKinematic": True, "useGravity": False}


def write(path, doc):
    with open(path, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


# ---- the units ------------------------------------------------------------------------------------------

def light_scout():
    return unit(
        "LightScout", positioner={"TakesSlots": 1, "FirstPosition": [-5, 2, 24], "SecondPosition": [5, 2, 24]},
        scale=0.9, speed=0.9,
        body_parts=fuselage(3.0, 0.65, 0.5, 0.8, 1.6, -1.5),
        body_collider=(0.65, 0.65, 3.4),
        body_children=[
            wing("WingLeft", -1.25, 1.0, 1.9, z=0.2, children=[wing_gun(0.3)]),
            wing("WingRight", 1.25, 1.0, 1.9, z=0.2, children=[wing_gun(0.3)]),
            node("Cowl", pos=(0, 0, 1.6), comps=[mesh(prim("cylinder", (0.7, 0.3, 0.7), METAL, rot=(90, 0, 0)))],
                 children=[propeller((0, 0, 0.3), 1.5)]),
        ],
        roll_children=[pilot_node("Pilot", (0, 0.45, 0.35)), smoke("DamageSmoke", (0, 0.3, -0.4))],
        enemy={
            "myDestruct": [
                {"obj": "@Pilot", "isPilot": True, "canBeDisconnected": True, "currentHealth": 0.5, "isVulnerable": True, "minMaxTorque": [4, 8]},
                {"obj": "@Body/WingLeft", "currentHealth": 0.35, "canBeDisconnected": True, "pickMeUp": 2,
                 "minMaxTorque": [6, 12], "impactOnDestroy": False, "isVulnerable": False},
                {"obj": "@Body/WingRight", "currentHealth": 0.35, "canBeDisconnected": True, "pickMeUp": 1,
                 "minMaxTorque": [6, 12], "impactOnDestroy": False, "isVulnerable": False},
            ],
            "bulletsStartPositions": ["@Body/WingLeft/Gun/Muzzle", "@Body/WingRight/Gun/Muzzle"],
            "shootSystem": ["@Body/WingLeft/Gun/Muzzle", "@Body/WingRight/Gun/Muzzle"],
            "damageSystem": ["@DamageSmoke"],
            "rocketStrikeHealth": 2,
        })


def light_fighter():
    return unit(
        "LightFighter", positioner={"TakesSlots": 1, "FirstPosition": [-5, 1, 22], "SecondPosition": [5, 1, 22]},
        scale=1, speed=0.8,
        body_parts=fuselage(3.4, 0.7, 0.4, 0, 1.8, -1.7,
                            extra=[prim("box", (0.75, 0.12, 0.5), HULL_DARK, pos=(0, 0.36, 0.9))]),
        body_collider=(0.7, 0.7, 3.8),
        body_children=[
            wing("WingLeft", -1.45, 1.2, 2.3, children=[wing_gun(0.4)]),
            wing("WingRight", 1.45, 1.2, 2.3, children=[wing_gun(0.4)]),
            node("TailFin", pos=(0, 0.65, -1.75), children=[
                hit_node("Fin", (0, 0, 0), [prim("box", (0.1, 0.9, 0.8), HULL),
                                            prim("box", (0.12, 0.25, 0.3), HULL_DARK, pos=(0, 0.3, -0.2))],
                         (0.14, 0.9, 0.8))]),
        ],
        roll_children=[pilot_node("Pilot", (0, 0.45, 0.2)), engine("Engine", (0, 0, 2.2), 0.8, 0.72, 1.8),
                       smoke("DamageSmoke", (0, 0.35, -0.5), heavy=True)],
        enemy={
            "myDestruct": [
                {"obj": "@Pilot", "isPilot": True, "canBeDisconnected": True, "currentHealth": 0.6, "isVulnerable": True, "minMaxTorque": [4, 8]},
                {"obj": "@Body/WingLeft", "currentHealth": 0.3, "canBeDisconnected": True, "minMaxTorque": [5, 10],
                 "impactOnDestroy": False, "isVulnerable": False},
                {"obj": "@Body/WingRight", "currentHealth": 0.3, "canBeDisconnected": True, "minMaxTorque": [5, 10],
                 "impactOnDestroy": False, "isVulnerable": False},
                {"obj": "@Engine", "currentHealth": 0.4, "stopHealth": 0.5, "canBeDisconnected": True,
                 "rotator": "@Engine/Propeller", "minMaxTorque": [8, 14], "isVulnerable": False},
            ],
            "destructObjectsGrouped2": [
                {"objects": [{"attachObject": "@Body/TailFin", "infoObject": "@Body/TailFin/Fin"}], "currentHealth": 0.2}],
            "bulletsStartPositions": ["@Body/WingLeft/Gun/Muzzle", "@Body/WingRight/Gun/Muzzle"],
            "shootSystem": ["@Body/WingLeft/Gun/Muzzle", "@Body/WingRight/Gun/Muzzle"],
            "damageSystem": ["@DamageSmoke"],
            "rocketStrikeHealth": 3,
        })


def middle_gunship():
    module, mounts = turret_module(None)
    return unit(
        "MiddleGunship", positioner={"TakesSlots": 2, "FirstPosition": [-6, 0, 28], "SecondPosition": [6, 0, 28]},
        scale=1.2, speed=1.1, multiplier=0.4,
        body_parts=fuselage(4.4, 1.0, 0.6, 1.3, 2.6, -2.3,
                            extra=[prim("box", (1.0, 0.1, 2.4), HULL_DARK, pos=(0, 0.5, 0))]),
        body_collider=(1.0, 1.0, 5.0),
        body_children=[
            wing("WingLeft", -2.1, 1.4, 3.2, z=0.3),
            wing("WingRight", 2.1, 1.4, 3.2, z=0.3),
            plate("PlateL0", (-0.52, 0, 1.2)), plate("PlateR0", (0.52, 0, 1.2)),
            plate("PlateL1", (-0.52, 0, -0.6)), plate("PlateR1", (0.52, 0, -0.6)),
            plate("NoseArmourL", (-0.45, -0.1, 2.1), (0.1, 0.4, 0.6)),
            plate("NoseArmourR", (0.45, -0.1, 2.1), (0.1, 0.4, 0.6)),
            node("Antenna", pos=(0, 0.55, -1.2), comps=[mesh(prim("cylinder", (0.05, 0.8, 0.05), METAL_DARK, pos=(0, 0.4, 0)))]),
        ],
        roll_children=[
            pilot_node("PilotLeft", (-0.25, 0.62, 1.6)), pilot_node("PilotRight", (0.25, 0.62, 1.6)),
            engine("EngineLeft", (-1.9, -0.05, 1.2)), engine("EngineRight", (1.9, -0.05, 1.2)),
            gun_mount("GunMountTop", (0, 0.75, -0.3)), gun_mount("GunMountTail", (0, 0.55, -1.9)),
            node("GunnerPostTop", pos=(0, 0.5, -0.85)), node("GunnerPostTail", pos=(0, 0.4, -2.45)),
            node("HatchTop", pos=(0.45, 0.45, -1.2)), node("HatchTail", pos=(0.4, 0.35, -2.0)),
            node("TurretMountBelly", pos=(0, -0.55, 0.3), rot=(0, 0, 180)),
            node("TurretMountNose", pos=(0, 0.55, 0.9)),
            module,
            loot_box((0, -0.8, -0.9)),
            smoke("DamageSmoke", (0, 0.4, -0.5), heavy=True),
        ],
        enemy={
            "myDestruct": [
                {"obj": "@PilotLeft", "isPilot": True, "canBeDisconnected": True, "currentHealth": 0.35, "minMaxTorque": [4, 8]},
                {"obj": "@PilotRight", "isPilot": True, "canBeDisconnected": True, "currentHealth": 0.35, "minMaxTorque": [4, 8]},
                {"obj": "@EngineLeft", "currentHealth": 0.3, "stopHealth": 0.5, "canBeDisconnected": True,
                 "rotator": "@EngineLeft/Propeller", "minMaxTorque": [8, 14], "isVulnerable": False},
                {"obj": "@EngineRight", "currentHealth": 0.3, "stopHealth": 0.5, "canBeDisconnected": True,
                 "rotator": "@EngineRight/Propeller", "minMaxTorque": [8, 14], "isVulnerable": False},
                {"obj": "@Body/WingLeft", "currentHealth": 0.4, "canBeDisconnected": False, "isVulnerable": False},
                {"obj": "@Body/WingRight", "currentHealth": 0.4, "canBeDisconnected": False, "isVulnerable": False},
            ],
            "destructObjectsGrouped": [
                {"objects": ["@Body/PlateL0", "@Body/PlateR0", "@Body/PlateL1", "@Body/PlateR1"],
                 "currentHealth": 0.1, "damageMultiplier": 1.5, "connectEvery": 2},
                {"objects": ["@Body/NoseArmourL", "@Body/NoseArmourR"], "currentHealth": 0.08, "random": True},
            ],
            "turret": turret_refs(["@TurretMountBelly", "@TurretMountNose"]),
            "lootBox": LOOT_BOX_REFS,
            "otherDetachableObjects": ["@Body/Antenna"],
            "gunnerPrefab": "EnemyGunner",
            "gunRotationObject": ["@GunMountTop", "@GunMountTail"],
            "gunnerPositions": ["@GunnerPostTop", "@GunnerPostTail"],
            "gunnerSpawnPositions": ["@HatchTop", "@HatchTail"],
            "gunnerRessurection": True,
            "bulletsStartPositions": ["@GunMountTop/Muzzle", "@GunMountTail/Muzzle"],
            "shootSystem": ["@GunMountTop/Muzzle", "@GunMountTail/Muzzle"],
            "damageSystem": ["@DamageSmoke"],
            "rocketStrikeHealth": 4,
        })


def heavy_bomber():
    module, _ = turret_module(None)
    return unit(
        "HeavyBomber", positioner={"TakesSlots": 3, "FirstPosition": [-7, 0, 34], "SecondPosition": [7, 0, 34]},
        scale=1.5, speed=1.4, multiplier=0.3, impact=((0, -0.3, 0), (5, 0, -3)),
        body_parts=fuselage(6.0, 1.2, 0.8, 1.6, 3.4, -3.2,
                            extra=[prim("box", (1.2, 0.12, 3.6), HULL_DARK, pos=(0, 0.6, 0.2))]),
        body_collider=(1.2, 1.2, 6.8),
        body_children=[
            wing("WingLeft", -3.0, 1.8, 4.8, z=0.6),
            wing("WingRight", 3.0, 1.8, 4.8, z=0.6),
            plate("Plate0", (-0.62, 0, 1.0)), plate("Plate1", (0.62, 0, 1.0)),
            plate("Plate2", (-0.62, 0, -0.6)), plate("Plate3", (0.62, 0, -0.6)),
            plate("Belly0", (-0.3, -0.62, 0.2), (0.5, 0.1, 1.2)), plate("Belly1", (0.3, -0.62, 0.2), (0.5, 0.1, 1.2)),
        ],
        roll_children=[
            pilot_node("Pilot", (0, 0.8, 2.4)), pilot_node("Navigator", (0, 0.1, 3.35)),
            engine("Engine0", (-3.6, -0.1, 1.3), 1.2, 0.6, 1.7), engine("Engine1", (-1.9, -0.1, 1.5), 1.2, 0.6, 1.7),
            engine("Engine2", (1.9, -0.1, 1.5), 1.2, 0.6, 1.7), engine("Engine3", (3.6, -0.1, 1.3), 1.2, 0.6, 1.7),
            gun_mount("GunMountTop", (0, 0.9, -0.4)), gun_mount("GunMountTail", (0, 0.3, -3.4)),
            node("GunnerPostTop", pos=(0, 0.6, -1.0)), node("GunnerPostTail", pos=(0, 0.15, -2.85)),
            node("HatchTop", pos=(0.55, 0.6, -1.6)), node("HatchTail", pos=(0.5, 0.15, -2.3)),
            node("TurretMountBelly", pos=(0, -0.7, 1.6), rot=(0, 0, 180)),
            node("TurretMountBack", pos=(0, 0.7, 0.8)),
            module,
            loot_box((0, -0.95, -1.4)),
            smoke("DamageSmoke", (0, 0.5, -0.6), heavy=True),
            smoke("DamageSmokeWing", (-2.6, 0.2, 0.4), heavy=False),
        ],
        enemy={
            "myDestruct": [
                {"obj": "@Pilot", "isPilot": True, "canBeDisconnected": True, "currentHealth": 0.25, "minMaxTorque": [4, 8]},
                {"obj": "@Navigator", "isPilot": True, "canBeDisconnected": True, "currentHealth": 0.2, "minMaxTorque": [4, 8]},
            ] + [
                {"obj": f"@Engine{i}", "currentHealth": 0.15, "stopHealth": 0.5, "canBeDisconnected": True,
                 "rotator": f"@Engine{i}/Propeller", "minMaxTorque": [10, 16], "isVulnerable": False}
                for i in range(4)
            ],
            "destructObjectsGrouped": [
                {"objects": [f"@Body/Plate{i}" for i in range(4)], "currentHealth": 0.12, "damageMultiplier": 1.5,
                 "connectEvery": 2},
                {"objects": ["@Body/Belly0", "@Body/Belly1"], "currentHealth": 0.1, "random": True, "connectEvery": 2},
            ],
            "turret": turret_refs(["@TurretMountBelly", "@TurretMountBack"]),
            "lootBox": LOOT_BOX_REFS,
            "gunnerPrefab": "EnemyGunner",
            "gunRotationObject": ["@GunMountTop", "@GunMountTail"],
            "gunnerPositions": ["@GunnerPostTop", "@GunnerPostTail"],
            "gunnerSpawnPositions": ["@HatchTop", "@HatchTail"],
            "gunnerRessurection": True,
            "bulletsStartPositions": ["@GunMountTop/Muzzle", "@GunMountTail/Muzzle"],
            "shootSystem": ["@GunMountTop/Muzzle", "@GunMountTail/Muzzle"],
            "damageSystem": ["@DamageSmoke", "@DamageSmokeWing"],
            "watchDeath": True,
            "rocketStrikeHealth": 6,
        })


def bonus_cargo():
    return unit(
        "BonusCargo", positioner={"TakesSlots": 1, "FirstPosition": [-5, 3, 20], "SecondPosition": [5, 3, 20]},
        scale=1, speed=1.2,
        body_parts=fuselage(3.6, 0.95, 0.5, 1.0, 2.0, -1.9,
                            extra=[prim("box", (1.0, 0.06, 3.0), GOLD, pos=(0, 0.2, 0)),
                                   prim("box", (1.0, 0.06, 3.0), GOLD, pos=(0, -0.2, 0))]),
        body_collider=(0.95, 0.95, 4.2),
        body_children=[wing("WingLeft", -1.9, 1.2, 2.9, y=0.35), wing("WingRight", 1.9, 1.2, 2.9, y=0.35)],
        roll_children=[
            pilot_node("Pilot", (0, 0.6, 1.2)),
            engine("EngineLeft", (-1.5, 0.3, 0.9), 0.9, 0.5, 1.4), engine("EngineRight", (1.5, 0.3, 0.9), 0.9, 0.5, 1.4),
            hit_node("Crate", (0, -0.95, 0), [prim("box", (1.0, 0.7, 1.2), CRATE), prim("box", (1.02, 0.12, 1.22), GOLD),
                                             prim("box", (0.12, 0.72, 1.22), CRATE_DARK)], (1.0, 0.7, 1.2)),
            smoke("DamageSmoke", (0, 0.4, -0.5)),
        ],
        enemy={
            "myDestruct": [
                {"obj": "@Pilot", "isPilot": True, "canBeDisconnected": True, "currentHealth": 0.6, "isVulnerable": False, "minMaxTorque": [4, 8]},
                {"obj": "@Crate", "currentHealth": 0.5, "canBeDisconnected": True, "isLootBox": True,
                 "minMaxTorque": [4, 8], "isVulnerable": False},
                {"obj": "@EngineLeft", "currentHealth": 0.3, "stopHealth": 0.5, "canBeDisconnected": True,
                 "rotator": "@EngineLeft/Propeller", "minMaxTorque": [8, 12], "isVulnerable": False},
                {"obj": "@EngineRight", "currentHealth": 0.3, "stopHealth": 0.5, "canBeDisconnected": True,
                 "rotator": "@EngineRight/Propeller", "minMaxTorque": [8, 12], "isVulnerable": False},
            ],
            "damageSystem": ["@DamageSmoke"],
            "rocketStrikeHealth": 3,
        })


# ---- vehicles -------------------------------------------------------------------------------------------
# Boats and trucks run on the sea or the ground of their environment. Their body is modelled bow
# along +z, like the planes, but the turn node leaves it pointing along +z of the world: the way the
# scenery streams past, so a vehicle is seen from behind and above, keeping pace with the plane.
# A surface follower on the root holds it at the environment's surface height; the sway node under
# the turn bobs and rocks it; the roll node below that leans it a little (planes roll far more).

SURFACE = -8  # world height of the sea and the canyon floor (make_environments.py: SURFACE)
TYRE = "#262626"
RIM = "#8C8C8C"
WOOD = "#A0865A"
ANTIFOUL = "#8A2A2A"
FOAM = "#F4FAFF"
SNOW = "#F2F6FA"
SANDBAG = "#B8A27A"

VEHICLE_ARRIVAL = "VehicleArrival"


def crew_node(name, pos, seated=True):
    """A pilot of a vehicle (driver, helmsman): head and shoulders out in the open so that the
    gunner can hit them; shot, the figure falls as a two-piece ragdoll."""
    torso_y = 0.05 if seated else 0.3
    return node(name, pos=pos, tag="Enemy_CriticalPoint", comps=[
        box_collider((0.5, 0.95, 0.45), (0, 0.3, 0)), {"type": "ModelOutliner"},
        {"type": "Gunner", "AnimatedTransform": f"@{name}/Animated", "RagdollTransform": f"@{name}/Ragdoll"},
    ], children=[
        node("Animated", comps=[mesh(prim("capsule", (0.4, 0.6, 0.3), UNIFORM, pos=(0, torso_y, 0)),
                                     prim("sphere", (0.28, 0.3, 0.28), SKIN, pos=(0, torso_y + 0.45, 0)),
                                     prim("sphere", (0.32, 0.18, 0.32), HELMET, pos=(0, torso_y + 0.55, 0)))]),
        node("Ragdoll", active=False, children=[
            node("Torso", pos=(0, torso_y, 0), comps=[mesh(prim("capsule", (0.4, 0.6, 0.3), UNIFORM)),
                                                      {"type": "BoxCollider", "size": [0.4, 0.6, 0.3]},
                                                      {"type": "RigidBody", "mass": 0.5}]),
            node("Head", pos=(0, torso_y + 0.45, 0), comps=[mesh(prim("sphere", (0.28, 0.3, 0.28), SKIN),
                                                               prim("sphere", (0.32, 0.18, 0.32), HELMET, pos=(0, 0.1, 0))),
                                                          {"type": "SphereCollider", "radius": 0.15},
                                                          {"type": "RigidBody", "mass": 0.5}]),
        ]),
    ])


def trail(name, pos, rot, color_min, color_max, rate, size, life, speed, gravity, cone=8, radius=0.25):
    """A trail that plays all the time (wake, spray, exhaust), in world space so that it is left
    behind on the scrolling surface."""
    return node(name, pos=pos, rot=rot, comps=[
        particles(color_min, color_max, rate, size, life, speed, gravity, space="World", play=True,
                  shape={"type": "Cone", "radius": radius, "angle": cone})])


def wheel(name, pos, radius=0.48, width=0.42):
    d = radius * 2
    return hit_node(name, pos, [prim("cylinder", (d, width, d), TYRE, rot=(0, 0, 90)),
                                prim("cylinder", (d * 0.55, width + 0.04, d * 0.55), RIM, rot=(0, 0, 90))],
                    (width, d, d), children=[
                        node("Hub", comps=[mesh(prim("box", (width + 0.06, d * 0.5, 0.1), METAL_DARK),
                                                prim("box", (width + 0.06, 0.1, d * 0.5), METAL_DARK)),
                                           {"type": "PartRotator", "rotationAxis": [24, 0, 0]}])])


def vehicle(name, *, positioner, scale, body_parts, body_collider, body_children, sway_children, enemy, sway,
            maneuvers, roll, sink, multiplier=0.5, impact=((0, 0, -0.4), (-5, 0, 3))):
    U = name
    R = f"{U}/Model/Yaw/Sway/Roll"
    enemy = dict(enemy)
    enemy["type"] = "EnemyObject"
    enemy["myBody"] = f"{R}/Body"

    def fix(v):
        if isinstance(v, str) and v.startswith("@"):
            return f"{R}/{v[1:]}"
        if isinstance(v, list):
            return [fix(x) for x in v]
        if isinstance(v, dict):
            return {k: fix(x) for k, x in v.items()}
        return v

    enemy = fix(enemy)
    sway_children = [fix(c) for c in sway_children]
    return node(U, tag="Enemy", comps=[
        dict(positioner, type="PlaneStartPositioner"),
        {"type": "AnimationController", "graph": VEHICLE_ARRIVAL},
        enemy,
        {"type": "PositionMover", "Delay": 2.5, "Maneuvers": maneuvers, "ManeuverMultiplier": multiplier,
         "ImpactPositionVector3": list(impact[0]), "ImpactRotationVector3": list(impact[1]),
         "ImpactDuration": 0.08, "RestoreDuration": 0.45},
        {"type": "PlaneRotation", "RotationPatterns": roll["patterns"], "RotationObject": R, "Amplitude": roll["amplitude"]},
        {"type": "SurfaceFollower", "surfaceHeight": SURFACE, "sinkOnDeath": sink},
    ], children=[
        node("Model", scale=scale, children=[
            node("Yaw", children=[
                node("Sway", comps=[dict(sway, type="VehicleSway")], children=[
                    node("Roll", comps=[KINEMATIC], children=[
                        node("Body", tag="Enemy", comps=[mesh(*body_parts), box_collider(*body_collider)],
                             children=body_children),
                        *sway_children,
                    ])])])])])


# Lane changes and surges: vehicles move over their surface only, steering into each move.
def vehicle_maneuvers(side, surge, steer, speed):
    ms = [
        {"ManeuverPosition": [side, 0, 0], "ManeuverRotation": [0, steer, 0], "ManeuverReturnRotation": [0, -steer, 0],
         "ManeuverMoveDuration": 1.4, "ManeuverMoveRotationReturnTime1": 0.5, "ManeuverMoveRotationReturnTime2": 0.5,
         "ManeuverStayDuration": 0.8, "ManeuverReturnTime": 1.5},
        {"ManeuverPosition": [-side, 0, 0], "ManeuverRotation": [0, -steer, 0], "ManeuverReturnRotation": [0, steer, 0],
         "ManeuverMoveDuration": 1.4, "ManeuverMoveRotationReturnTime1": 0.5, "ManeuverMoveRotationReturnTime2": 0.5,
         "ManeuverStayDuration": 0.8, "ManeuverReturnTime": 1.5},
        {"ManeuverPosition": [0, 0, surge], "ManeuverRotation": [-3, 0, 0], "ManeuverReturnRotation": [2, 0, 0],
         "ManeuverMoveDuration": 1.2, "ManeuverMoveRotationReturnTime1": 0.4, "ManeuverMoveRotationReturnTime2": 0.4,
         "ManeuverStayDuration": 1.0, "ManeuverReturnTime": 1.6, "ManeuverMoveEase": "OutCubic", "ManeuverMoveEase2": "InOutSine"},
        {"ManeuverPosition": [side * 0.6, 0, -surge * 0.6], "ManeuverRotation": [0, steer * 0.6, 0],
         "ManeuverReturnRotation": [0, -steer * 0.6, 0], "ManeuverMoveDuration": 1.3, "ManeuverMoveRotationReturnTime1": 0.45,
         "ManeuverMoveRotationReturnTime2": 0.45, "ManeuverStayDuration": 0.6, "ManeuverReturnTime": 1.3},
    ]
    return [dict(m, SpeedMultiplier=speed) for m in ms]


def gun_truck():
    """A technical: an open cab with the driver, a bed with a pintle gun and its gunner, four
    wheels in pairs, shields on the bed, a spare wheel and jerrycans; snow spray from the wheels."""
    return vehicle(
        "LightGunTruck", positioner={"TakesSlots": 1, "FirstPosition": [-7, SURFACE, 44], "SecondPosition": [7, SURFACE, 44]},
        scale=2.0, sink=False, multiplier=0.5,
        sway={"heave": 0.04, "heavePeriod": 0.35, "pitch": 0.8, "pitchPeriod": 0.9, "roll": 1.2, "rollPeriod": 1.3,
              "bumpHeight": 0.2, "bumpPitch": 3, "bumpDuration": 0.24, "bumpIntervalMin": 0.7, "bumpIntervalMax": 2.0},
        roll={"amplitude": 2.5, "patterns": [{"Time": 1.6, "Count": [1, 2], "Pause": 1.4}, {"Time": 2.0, "Count": [1], "Pause": 2.0}]},
        maneuvers=vehicle_maneuvers(3.0, 3.0, 9, 1.0),
        body_parts=[
            prim("box", (1.9, 0.32, 5.4), METAL_DARK, pos=(0, 0.72, 0.35)),                    # chassis
            prim("box", (2.0, 0.7, 1.15), HULL, pos=(0, 1.2, 2.7)),                            # bonnet
            prim("box", (1.7, 0.1, 1.0), HULL_DARK, pos=(0, 1.57, 2.7)),
            prim("box", (2.02, 0.4, 0.12), METAL_DARK, pos=(0, 1.1, 3.3)),                      # grille
            prim("box", (0.3, 0.18, 0.06), "#FFF4C0", pos=(-0.7, 1.35, 3.34)),                  # lamps
            prim("box", (0.3, 0.18, 0.06), "#FFF4C0", pos=(0.7, 1.35, 3.34)),
            prim("box", (2.0, 0.62, 1.3), HULL, pos=(0, 1.22, 1.5)),                            # cab doors
            prim("box", (1.9, 0.62, 0.07), GLASS, pos=(0, 1.85, 2.1), rot=(-18, 0, 0)),         # windscreen
            prim("box", (0.08, 0.7, 0.08), METAL_DARK, pos=(-0.95, 1.85, 2.1)),
            prim("box", (0.08, 0.7, 0.08), METAL_DARK, pos=(0.95, 1.85, 2.1)),
            prim("box", (2.0, 0.08, 0.08), METAL_DARK, pos=(0, 2.2, 2.05)),
            prim("box", (2.1, 0.14, 3.3), HULL_DARK, pos=(0, 0.95, -0.95)),                     # bed floor
            prim("box", (0.1, 0.5, 3.3), HULL, pos=(-1.02, 1.25, -0.95)),                       # bed walls
            prim("box", (0.1, 0.5, 3.3), HULL, pos=(1.02, 1.25, -0.95)),
            prim("box", (2.1, 0.5, 0.1), HULL, pos=(0, 1.25, -2.6)),                            # tailgate
            prim("box", (0.5, 0.12, 0.12), "#C03030", pos=(-0.8, 1.2, -2.66)),                  # tail lamps
            prim("box", (0.5, 0.12, 0.12), "#C03030", pos=(0.8, 1.2, -2.66)),
            prim("box", (2.1, 0.35, 0.5), METAL, pos=(0, 0.7, 3.4)),                            # bumper
            prim("box", (0.5, 0.12, 1.1), TYRE, pos=(-1.0, 1.05, 2.3)),                         # wheel arches
            prim("box", (0.5, 0.12, 1.1), TYRE, pos=(1.0, 1.05, 2.3)),
            prim("cylinder", (0.2, 1.1, 0.2), METAL, pos=(0, 1.45, -0.55)),                     # gun pedestal
        ],
        body_collider=((2.1, 1.1, 6.1), (0, 0.95, 0.4)),
        body_children=[
            plate("ShieldLeft", (-1.1, 1.45, -0.9), (0.1, 0.65, 2.2)),
            plate("ShieldRight", (1.1, 1.45, -0.9), (0.1, 0.65, 2.2)),
            node("SpareWheel", pos=(0, 1.55, 0.72), comps=[mesh(prim("cylinder", (0.9, 0.36, 0.9), TYRE, rot=(90, 0, 0)),
                                                                prim("cylinder", (0.5, 0.4, 0.5), RIM, rot=(90, 0, 0)))]),
            node("Jerrycans", pos=(0.65, 1.28, -2.25), comps=[mesh(prim("box", (0.32, 0.5, 0.22), "#5E7F3A"),
                                                                   prim("box", (0.32, 0.5, 0.22), "#5E7F3A", pos=(-0.36, 0, 0)))]),
            node("Aerial", pos=(0.9, 2.0, 1.0), comps=[mesh(prim("cylinder", (0.04, 1.4, 0.04), METAL_DARK, pos=(0, 0.7, 0)))]),
        ],
        sway_children=[
            crew_node("Driver", (-0.45, 1.25, 1.45)),
            wheel("WheelFrontLeft", (-1.02, 0.48, 2.3)), wheel("WheelFrontRight", (1.02, 0.48, 2.3)),
            wheel("WheelRearLeft", (-1.02, 0.48, -1.6)), wheel("WheelRearRight", (1.02, 0.48, -1.6)),
            gun_mount("GunMount", (0, 2.05, -0.55)),
            node("GunnerPost", pos=(0, 1.02, -1.45)),
            node("GunnerHatch", pos=(0.6, 1.02, 0.5)),
            hit_node("Bonnet", (0, 1.62, 2.7), [prim("box", (1.2, 0.1, 0.7), HULL_DARK)], (1.9, 0.2, 1.1),
                     children=[smoke("Smoke", (0, 0.1, 0), heavy=False)]),
            trail("Exhaust", (0.85, 1.3, -2.7), (-150, 0, 0), "#6A6A6A80", "#A0A0A060", 14, (0.25, 0.5), (0.5, 0.9), (1.5, 2.5), -0.1),
            trail("SprayLeft", (-1.02, 0.1, -2.1), (-25, 180, 0), "#FFFFFFE0", "#E6EEF6C0", 40, (0.3, 0.7), (0.35, 0.6), (10, 16), 1.2, 18),
            trail("SprayRight", (1.02, 0.1, -2.1), (-25, 180, 0), "#FFFFFFE0", "#E6EEF6C0", 40, (0.3, 0.7), (0.35, 0.6), (10, 16), 1.2, 18),
            smoke("DamageSmoke", (0, 1.7, 2.4), heavy=True),
        ],
        enemy={
            "myDestruct": [
                {"obj": "@Driver", "isPilot": True, "canBeDisconnected": True, "currentHealth": 0.45, "isVulnerable": True,
                 "minMaxTorque": [4, 8]},
                {"obj": "@Bonnet", "currentHealth": 0.35, "stopHealth": 0.6, "canBeDisconnected": False, "isVulnerable": False},
            ],
            "destructObjectsGrouped": [
                {"objects": ["@WheelFrontLeft", "@WheelFrontRight", "@WheelRearLeft", "@WheelRearRight"],
                 "currentHealth": 0.12, "connectEvery": 2},
                {"objects": ["@Body/ShieldLeft", "@Body/ShieldRight"], "currentHealth": 0.1, "damageMultiplier": 1.5},
            ],
            "otherDetachableObjects": ["@Body/SpareWheel", "@Body/Jerrycans", "@Body/Aerial"],
            "gunnerPrefab": "EnemyGunner",
            "gunRotationObject": ["@GunMount"],
            "gunnerPositions": ["@GunnerPost"],
            "gunnerSpawnPositions": ["@GunnerHatch"],
            "gunnerRessurection": True,
            "bulletsStartPositions": ["@GunMount/Muzzle"],
            "shootSystem": ["@GunMount/Muzzle"],
            "damageSystem": ["@DamageSmoke"],
            "rocketStrikeHealth": 2,
        })


def gun_boat():
    """A patrol gunboat: a hull with a pointed bow, a wheelhouse with its helmsman and lookout on the
    open bridge, a gun with its gunner forward and aft, side shields, sandbags (one boat in six),
    outboard engines, a mast with a radar, a loot crate (one in three) and a turret module (one in
    three); a wake astern and spray at the bow."""
    module, _ = turret_module(None)
    return vehicle(
        "MiddleGunboat", positioner={"TakesSlots": 2, "FirstPosition": [-8, SURFACE, 46], "SecondPosition": [8, SURFACE, 46]},
        scale=1.8, sink=True, multiplier=0.45, impact=((0, 0, -0.3), (-4, 0, 4)),
        sway={"heave": 0.16, "heavePeriod": 2.6, "pitch": 2.2, "pitchPeriod": 3.1, "roll": 3.0, "rollPeriod": 3.8,
              "bumpHeight": 0.22, "bumpPitch": 4, "bumpDuration": 0.55, "bumpIntervalMin": 2.5, "bumpIntervalMax": 5.0},
        roll={"amplitude": 4.0, "patterns": [{"Time": 3.2, "Count": [1, 2], "Pause": 1.8}, {"Time": 3.8, "Count": [2], "Pause": 2.4}]},
        maneuvers=vehicle_maneuvers(3.5, 3.0, 8, 1.2),
        body_parts=[
            prim("box", (2.6, 1.0, 7.0), HULL, pos=(0, 0.35, -0.5)),                             # hull
            prim("box", (1.84, 1.0, 1.84), HULL, pos=(0, 0.35, 3.0), rot=(0, 45, 0)),             # bow
            prim("box", (2.64, 0.22, 7.0), ANTIFOUL, pos=(0, -0.05, -0.5)),                      # waterline
            prim("box", (1.87, 0.22, 1.87), ANTIFOUL, pos=(0, -0.05, 3.0), rot=(0, 45, 0)),
            prim("box", (2.66, 0.1, 7.0), METAL_DARK, pos=(0, 0.85, -0.5)),                      # gunwale
            prim("box", (2.4, 0.08, 6.9), WOOD, pos=(0, 0.88, -0.5)),                            # deck
            prim("box", (1.7, 0.08, 1.7), WOOD, pos=(0, 0.88, 3.0), rot=(0, 45, 0)),
            prim("box", (1.8, 1.1, 2.0), HULL, pos=(0, 1.45, -0.6)),                             # wheelhouse
            prim("box", (1.6, 0.35, 0.05), GLASS, pos=(0, 1.7, 0.42)),
            prim("box", (0.05, 0.32, 1.5), GLASS, pos=(-0.91, 1.7, -0.6)),
            prim("box", (0.05, 0.32, 1.5), GLASS, pos=(0.91, 1.7, -0.6)),
            prim("box", (1.9, 0.1, 2.1), METAL_DARK, pos=(0, 2.02, -0.6)),                       # bridge floor
            prim("box", (1.9, 0.3, 0.05), METAL, pos=(0, 2.2, 0.43)),                            # bridge rail
            prim("cylinder", (0.2, 0.5, 0.2), METAL, pos=(0, 1.1, 2.1)),                         # gun pedestals
            prim("cylinder", (0.2, 0.5, 0.2), METAL, pos=(0, 1.1, -3.0)),
            prim("box", (0.12, 0.12, 6.6), "#F4F4F4", pos=(-1.31, 0.6, -0.5)),                   # hull stripes
            prim("box", (0.12, 0.12, 6.6), "#F4F4F4", pos=(1.31, 0.6, -0.5)),
        ],
        body_collider=((2.6, 1.3, 8.4), (0, 0.45, 0.0)),
        body_children=[
            node("Wheelhouse", pos=(0, 1.45, -0.6), tag="Enemy", comps=[box_collider((1.8, 1.1, 2.0))]),
            plate("ShieldLeft0", (-1.36, 1.15, 1.8), (0.1, 0.55, 1.3)), plate("ShieldRight0", (1.36, 1.15, 1.8), (0.1, 0.55, 1.3)),
            plate("ShieldLeft1", (-1.36, 1.15, -2.8), (0.1, 0.55, 1.3)), plate("ShieldRight1", (1.36, 1.15, -2.8), (0.1, 0.55, 1.3)),
            hit_node("SandbagsLeft", (-0.55, 1.05, 2.85), [prim("capsule", (0.5, 0.3, 0.3), SANDBAG, rot=(0, 0, 90)),
                                                          prim("capsule", (0.5, 0.3, 0.3), SANDBAG, rot=(0, 0, 90), pos=(0.1, 0.22, 0))],
                     (0.6, 0.5, 0.35)),
            hit_node("SandbagsRight", (0.55, 1.05, 2.85), [prim("capsule", (0.5, 0.3, 0.3), SANDBAG, rot=(0, 0, 90)),
                                                           prim("capsule", (0.5, 0.3, 0.3), SANDBAG, rot=(0, 0, 90), pos=(-0.1, 0.22, 0))],
                     (0.6, 0.5, 0.35)),
            node("Mast", pos=(0, 2.05, -1.45), children=[
                hit_node("Pole", (0, 0.9, 0), [prim("cylinder", (0.1, 1.8, 0.1), METAL_DARK),
                                               prim("box", (0.9, 0.06, 0.06), METAL_DARK, pos=(0, 0.5, 0))],
                         (0.2, 1.8, 0.2), children=[
                             node("Radar", pos=(0, 0.95, 0), comps=[mesh(prim("box", (1.0, 0.16, 0.12), "#D8D8D8")),
                                                                     {"type": "PartRotator", "rotationAxis": [0, 6, 0]}]),
                             node("Flag", pos=(0.25, 0.65, 0), comps=[mesh(prim("box", (0.45, 0.28, 0.03), "#D03A30"))])])]),
            node("LifeRings", pos=(0, 1.45, 0.45), comps=[mesh(prim("cylinder", (0.45, 0.08, 0.45), "#F06A28", rot=(90, 0, 0), pos=(-0.65, 0, 0)),
                                                                prim("cylinder", (0.45, 0.08, 0.45), "#F06A28", rot=(90, 0, 0), pos=(0.65, 0, 0)))]),
        ],
        sway_children=[
            crew_node("Helmsman", (-0.4, 2.07, -0.9), seated=False), crew_node("Lookout", (0.4, 2.07, -1.0), seated=False),
            gun_mount("GunMountBow", (0, 1.45, 2.1)), gun_mount("GunMountStern", (0, 1.45, -3.0)),
            node("GunnerPostBow", pos=(0, 0.92, 1.35)), node("GunnerPostStern", pos=(0, 0.92, -2.25)),
            node("HatchBow", pos=(0.7, 0.92, 0.8)), node("HatchStern", pos=(-0.7, 0.92, -1.9)),
            node("TurretMountBow", pos=(0, 0.92, 3.3)), node("TurretMountRoof", pos=(0, 2.07, 0.0)),
            module,
            loot_box((0.7, 1.2, -3.55)),
            hit_node("EngineLeft", (-0.6, 0.45, -4.2), [prim("box", (0.45, 0.8, 0.5), METAL), prim("box", (0.5, 0.2, 0.55), METAL_DARK, pos=(0, 0.35, 0))],
                     (0.45, 0.8, 0.5), children=[smoke("Smoke", (0, 0.5, 0), heavy=False)]),
            hit_node("EngineRight", (0.6, 0.45, -4.2), [prim("box", (0.45, 0.8, 0.5), METAL), prim("box", (0.5, 0.2, 0.55), METAL_DARK, pos=(0, 0.35, 0))],
                     (0.45, 0.8, 0.5), children=[smoke("Smoke", (0, 0.5, 0), heavy=False)]),
            trail("Wake", (0, -0.05, -4.5), (0, 180, 0), "#FFFFFFE0", "#DDEFFAC0", 70, (0.6, 1.3), (0.8, 1.2), (26, 30), 0, 12, 0.7),
            trail("SprayLeft", (-0.9, 0.1, 3.4), (-40, -70, 0), "#FFFFFFE0", "#CFE6F6B0", 30, (0.25, 0.5), (0.4, 0.6), (3, 5), 1.4, 20),
            trail("SprayRight", (0.9, 0.1, 3.4), (-40, 70, 0), "#FFFFFFE0", "#CFE6F6B0", 30, (0.25, 0.5), (0.4, 0.6), (3, 5), 1.4, 20),
            trail("Exhaust", (0.7, 2.2, -1.7), (-120, 0, 0), "#5A5A5A90", "#8A8A8A60", 10, (0.3, 0.6), (0.6, 1.0), (1.5, 2.5), -0.1),
            smoke("DamageSmoke", (0, 1.9, -0.6), heavy=True),
        ],
        enemy={
            "myDestruct": [
                {"obj": "@Helmsman", "isPilot": True, "canBeDisconnected": True, "currentHealth": 0.3, "minMaxTorque": [4, 8]},
                {"obj": "@Lookout", "isPilot": True, "canBeDisconnected": True, "currentHealth": 0.3, "minMaxTorque": [4, 8]},
                {"obj": "@EngineLeft", "currentHealth": 0.25, "stopHealth": 0.5, "canBeDisconnected": True,
                 "minMaxTorque": [6, 12], "isVulnerable": False},
                {"obj": "@EngineRight", "currentHealth": 0.25, "stopHealth": 0.5, "canBeDisconnected": True,
                 "minMaxTorque": [6, 12], "isVulnerable": False},
            ],
            "destructObjectsGrouped": [
                {"objects": ["@Body/ShieldLeft0", "@Body/ShieldRight0", "@Body/ShieldLeft1", "@Body/ShieldRight1"],
                 "currentHealth": 0.1, "damageMultiplier": 1.5, "connectEvery": 2},
                {"objects": ["@Body/SandbagsLeft", "@Body/SandbagsRight"], "currentHealth": 0.08, "random": True},
            ],
            "destructObjectsGrouped2": [
                {"objects": [{"attachObject": "@Body/Mast", "infoObject": "@Body/Mast/Pole"}], "currentHealth": 0.15}],
            "turret": turret_refs(["@TurretMountBow", "@TurretMountRoof"]),
            "lootBox": LOOT_BOX_REFS,
            "otherDetachableObjects": ["@Body/LifeRings"],
            "gunnerPrefab": "EnemyGunner",
            "gunRotationObject": ["@GunMountBow", "@GunMountStern"],
            "gunnerPositions": ["@GunnerPostBow", "@GunnerPostStern"],
            "gunnerSpawnPositions": ["@HatchBow", "@HatchStern"],
            "gunnerRessurection": True,
            "bulletsStartPositions": ["@GunMountBow/Muzzle", "@GunMountStern/Muzzle"],
            "shootSystem": ["@GunMountBow/Muzzle", "@GunMountStern/Muzzle"],
            "damageSystem": ["@DamageSmoke"],
            "rocketStrikeHealth": 4,
        })


def gunner():
    """A gunner: body, head and helmet; a ragdoll of the same two pieces waits inactive."""
    def figure(ragdoll):
        def piece(name, pos, parts, collider):
            comps = [mesh(*parts), collider]
            # The ragdoll falls; the animated figure moves its pieces against the unit, so each
            # carries a kinematic body of its own.
            comps.append({"type": "RigidBody", "mass": 0.5} if ragdoll else KINEMATIC)
            return node(name, pos=pos, comps=comps)
        return [
            piece("Body", (0, 0.35, 0), [prim("capsule", (0.34, 0.7, 0.26), UNIFORM),
                                         prim("box", (0.36, 0.08, 0.28), HELMET, pos=(0, -0.05, 0))],
                  {"type": "BoxCollider", "size": [0.34, 0.7, 0.26]}),
            piece("Head", (0, 0.86, 0), [prim("sphere", (0.26, 0.28, 0.26), SKIN),
                                         prim("sphere", (0.3, 0.16, 0.3), HELMET, pos=(0, 0.08, 0)),
                                         prim("box", (0.2, 0.05, 0.04), "#202020", pos=(0, 0.02, 0.13))],
                  {"type": "SphereCollider", "radius": 0.14}),
        ]
    return node("EnemyGunner", comps=[
        {"type": "Gunner", "AnimatedTransform": "EnemyGunner/Animated", "RagdollTransform": "EnemyGunner/Ragdoll",
         "DestuctibleObject": {"obj": "EnemyGunner", "currentHealth": 0.08, "canBeDisconnected": True,
                               "isVulnerable": True, "impactOnDestroy": False, "minMaxTorque": [4, 8]},
         "rigidbodies": ["EnemyGunner/Ragdoll/Body", "EnemyGunner/Ragdoll/Head"]},
        {"type": "AnimationController", "graph": "GunnerGraph"},
        {"type": "ModelOutliner"},
    ], children=[node("Animated", children=figure(False)), node("Ragdoll", active=False, children=figure(True))])


# ---- effects ----------------------------------------------------------------------------------------------

def burst(name, cmin, cmax, count, size, speed, gravity, life=(0.6, 1.0)):
    return node(name, comps=[particles(cmin, cmax, 0, size, life, speed, gravity, space="World", looping=False,
                                       burst=count, duration=0.2, play=True,
                                       shape={"type": "Sphere", "radius": 0.2})])


def main():
    for make in (light_scout, light_fighter, middle_gunship, heavy_bomber, bonus_cargo, gun_truck, gun_boat, gunner):
        doc = make()
        write(os.path.join(HERE, doc["name"] + ".json"), doc)
    os.makedirs(EFFECTS, exist_ok=True)
    write(os.path.join(EFFECTS, "EnemyCoinBurst.json"), burst("EnemyCoinBurst", "#F4C542FF", "#FFE58AFF", 12, (0.25, 0.4), (2, 5), 1.2))
    write(os.path.join(EFFECTS, "EnemyCoinBurstBig.json"), burst("EnemyCoinBurstBig", "#F4C542FF", "#FFE58AFF", 24, (0.3, 0.5), (3, 7), 1.0, (0.8, 1.4)))
    write(os.path.join(EFFECTS, "EnemyScrapBurst.json"), burst("EnemyScrapBurst", "#4A4F55FF", "#9AA0A6FF", 10, (0.15, 0.3), (2, 5), 1.5))
    write(os.path.join(EFFECTS, "EnemyTurretBlast.json"), burst("EnemyTurretBlast", "#FF7A1AFF", "#FFD060FF", 20, (0.5, 1.0), (2, 5), -0.1, (0.3, 0.6)))


if __name__ == "__main__":
    main()
