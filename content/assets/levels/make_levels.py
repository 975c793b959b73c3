# Writes Level01..30 from the table below: recipe, light pool, world speed, money, box progress.
# Run: python3 content/assets/levels/make_levels.py
import json, os
L = 'LightPlaneCount'; M = 'MiddlePlaneCount'; H = 'HeavyPlaneCount'
def w(l=0, m=0, h=0):
    d = {}
    if l: d[L] = l
    if m: d[M] = m
    if h: d[H] = h
    return d
scout = ["LightScout"]; both = ["LightFighter", "LightScout"]; fighters = ["LightFighter", "LightFighter", "LightScout"]
mid = ["MiddleGunship"]; heavy = ["HeavyBomber"]
# Vehicles run on the surface of one environment only: gun trucks on the canyon's ice road, gunboats
# on the coast's sea. The environment of level n (counted over all worlds from 1) is the loader's
# choice: the coast when (n // 2) is even, the canyon when it is odd.
def coast(n): return (n // 2) % 2 == 0
TRUCKS_FROM = 3; BOATS_FROM = 4
def pools(n, light):
    if not coast(n) and n >= TRUCKS_FROM: light = light + ["LightGunTruck"]
    middle = mid + ["MiddleGunboat"] if coast(n) and n >= BOATS_FROM else mid
    return light, middle
# (waves, light pool, world speed asset, money, box progress)
levels = {
 1: ([w(2), w(3)], both, "Skyway", 120, 14),
 2: ([w(3), w(3), w(2)], both, "Skyway", 140, 14),
 3: ([w(3), w(2, 1), w(4)], both, "Skyway", 160, 15),
 4: ([w(4), w(2, 1), w(0, 2), w(3)], both, "Skyway", 180, 15),
 6: ([w(4), w(2, 2), w(5), w(0, 2)], both, "Tailwind", 200, 16),
 7: ([w(3, 1), w(5), w(2, 2), w(0, 3)], both, "Skyway", 220, 16),
 8: ([w(5), w(3, 2), w(h=1), w(4)], both, "Tailwind", 240, 17),
 9: ([w(3, 2), w(6), w(0, 3), w(h=1), w(3)], both, "Skyway", 260, 17),
 10: ([w(5), w(2, 3), w(h=1), w(3, 3), w(h=1)], both, "Tailwind", 300, 18),
 11: ([w(5), w(2, 2), w(5), w(0, 3), w(h=1)], both, "Tailwind", 320, 18),
 12: ([w(5), w(3, 2), w(0, 3), w(h=1), w(5)], fighters, "Stormfront", 340, 18),
 13: ([w(4, 2), w(6), w(h=1), w(0, 3), w(4)], fighters, "Tailwind", 360, 19),
 14: ([w(6), w(3, 3), w(h=1), w(4, 2), w(5)], fighters, "Stormfront", 380, 19),
 16: ([w(3, 3), w(7), w(h=1), w(0, 4), w(6)], fighters, "Stormfront", 400, 20),
 17: ([w(6), w(4, 3), w(h=1), w(2, 4), w(6), w(h=1)], fighters, "Tailwind", 420, 20),
 18: ([w(3, 4), w(7), w(h=1), w(4, 4), w(h=1), w(5)], fighters, "Stormfront", 440, 21),
 19: ([w(8), w(4, 4), w(h=1), w(0, 5), w(6), w(h=1)], fighters, "Stormfront", 460, 21),
 20: ([w(4, 4), w(8), w(h=1), w(3, 5), w(h=1), w(0, 5), w(h=1)], fighters, "Stormfront", 520, 22),
 21: ([w(6), w(3, 3), w(h=1), w(0, 4), w(6), w(h=1)], fighters, "Stormfront", 540, 22),
 22: ([w(4, 3), w(7), w(h=1), w(3, 4), w(6), w(h=1)], fighters, "Jetstream", 560, 22),
 23: ([w(8), w(4, 4), w(h=1), w(0, 5), w(7), w(h=1)], fighters, "Stormfront", 580, 23),
 24: ([w(5, 4), w(8), w(h=1), w(4, 5), w(h=1), w(6)], fighters, "Jetstream", 600, 23),
 26: ([w(4, 5), w(9), w(h=1), w(0, 6), w(8), w(h=1)], fighters, "Jetstream", 640, 24),
 27: ([w(8), w(5, 5), w(h=1), w(3, 6), w(8), w(h=1)], fighters, "Stormfront", 660, 24),
 28: ([w(4, 6), w(10), w(h=1), w(5, 6), w(h=1), w(0, 6), w(h=1)], fighters, "Jetstream", 680, 25),
 29: ([w(10), w(5, 6), w(h=1), w(0, 7), w(9), w(h=1), w(5, 5)], fighters, "Jetstream", 700, 25),
 30: ([w(6, 6), w(10), w(h=1), w(4, 7), w(h=1), w(10), w(h=1), w(0, 7)], fighters, "Jetstream", 800, 26),
}
bonus = {5: ("BonusWave05", "Skyway", 250), 15: ("BonusWave15", "Tailwind", 500), 25: ("BonusWave25", "Stormfront", 800)}
out = os.path.dirname(os.path.abspath(__file__))
for n in range(1, 31):
    if n in bonus:
        wave, world, money = bonus[n]
        d = {"type": "LevelData", "IsBonusLevel": True, "BonusLevelWaveData": wave, "maxEnemiesPerTime": 2,
             "currentWorld": world, "moneyGiven": money, "newPlaneProgress": 0}
    else:
        waves, light, world, money, box = levels[n]
        light, middle = pools(n, light)
        d = {"type": "LevelData", "Waves": waves,
             "PlaneGroup": {"LightPlaneData": light, "MiddlePlaneData": middle, "HeavyPlaneData": heavy},
             "maxEnemiesPerTime": 2, "currentWorld": world, "moneyGiven": money, "newPlaneProgress": box}
    with open(f'{out}/Level{n:02d}.json', 'w') as f:
        json.dump(d, f, indent=2); f.write('\n')
