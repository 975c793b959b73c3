#!/usr/bin/env python3
"""Writes the enemy templates (units, the gunner figure) and the enemy effect templates.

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
            "turret": {"SpawnPositions": ["@TurretMountBelly", "@TurretMountNose"], "mainObject": "@TurretModule",
                       "turretPiece1": "@TurretModule/Base", "turretPiece2": "@TurretModule/Gun2",
                       "turretArmorPiece": "@TurretModule/Armor", "firePosition1": "@TurretModule/Base/Muzzle1",
                       "firePosition2": "@TurretModule/Gun2/Muzzle2",
                       "fireParticleSystem1": "@TurretModule/Base/Muzzle1",
                       "fireParticleSystem2": "@TurretModule/Gun2/Muzzle2"},
            "lootBox": {"mainObject": "@LootBox", "mainMesh": "@LootBox/Crate", "partObject1": "@LootBox/Lid",
                        "partObject2": "@LootBox/Strap"},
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
            "turret": {"SpawnPositions": ["@TurretMountBelly", "@TurretMountBack"], "mainObject": "@TurretModule",
                       "turretPiece1": "@TurretModule/Base", "turretPiece2": "@TurretModule/Gun2",
                       "turretArmorPiece": "@TurretModule/Armor", "firePosition1": "@TurretModule/Base/Muzzle1",
                       "firePosition2": "@TurretModule/Gun2/Muzzle2",
                       "fireParticleSystem1": "@TurretModule/Base/Muzzle1",
                       "fireParticleSystem2": "@TurretModule/Gun2/Muzzle2"},
            "lootBox": {"mainObject": "@LootBox", "mainMesh": "@LootBox/Crate", "partObject1": "@LootBox/Lid",
                        "partObject2": "@LootBox/Strap"},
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
    for make in (light_scout, light_fighter, middle_gunship, heavy_bomber, bonus_cargo, gunner):
        doc = make()
        write(os.path.join(HERE, doc["name"] + ".json"), doc)
    os.makedirs(EFFECTS, exist_ok=True)
    write(os.path.join(EFFECTS, "EnemyCoinBurst.json"), burst("EnemyCoinBurst", "#F4C542FF", "#FFE58AFF", 12, (0.25, 0.4), (2, 5), 1.2))
    write(os.path.join(EFFECTS, "EnemyCoinBurstBig.json"), burst("EnemyCoinBurstBig", "#F4C542FF", "#FFE58AFF", 24, (0.3, 0.5), (3, 7), 1.0, (0.8, 1.4)))
    write(os.path.join(EFFECTS, "EnemyScrapBurst.json"), burst("EnemyScrapBurst", "#4A4F55FF", "#9AA0A6FF", 10, (0.15, 0.3), (2, 5), 1.5))
    write(os.path.join(EFFECTS, "EnemyTurretBlast.json"), burst("EnemyTurretBlast", "#FF7A1AFF", "#FFD060FF", 20, (0.5, 1.0), (2, 5), -0.1, (0.3, 0.6)))


if __name__ == "__main__":
    main()
