"""What each level of the catalogue holds beyond Career 1: its enemies on foot, on wheels and in
the air, the spawners and timed activations that bring more, and the templates they copy.

The town is the gameplay scene's city: blocks of 30 m and streets of 20 m, street centre lines
at multiples of 50 m. Ground enemies and cars start on street centre lines; craft circle above
crossings, where the street corridors leave the air clear of buildings at any height."""

from build_enemies import car, craft, enemy

# (kind, x, z); robots and big cats are worth 200 each.
CAREER2 = [("robot", 28, 2), ("animal", 50, 28), ("robot", 50, -30), ("robot", 0, 6),
           ("animal", 72, 0), ("robot", 100, 20), ("animal", 0, -30), ("robot", 25, 50),
           ("robot", 100, -25), ("animal", 50, 75), ("robot", 75, 50), ("animal", 50, -75)]

# Craft (worth 300) over the crossings around the start at (0, 50), none close enough to see the
# robot at its start: (crossing, height, radius, speed, phase). A circle of 8 m keeps a craft of 5.4 m span inside the crossing's corridors.
CAREER3_CRAFT = [((0, -50), 16, 8, 30, 0), ((50, 50), 18, 8, -28, 90), ((-50, 50), 15, 8, 32, 180),
                 ((0, 100), 17, 8, -30, 270), ((50, 100), 19, 8, 26, 45),
                 ((-50, 100), 16, 8, -34, 135), ((50, 0), 18, 8, 30, 225),
                 ((-50, 0), 17, 8, -26, 315)]
# Eight craft and four robots came to 3,200 points against a goal of 3,000 in 180 s: a player had
# to bring down all but one of them. Four more on the streets near the start leave room to miss.
CAREER3_GROUND = [("robot", -100, 50), ("robot", 25, 100), ("robot", -25, 0), ("robot", 75, 50),
                  ("robot", 50, 75), ("robot", -50, 25), ("animal", 0, 10), ("robot", -25, 100)]

# Enemy cars (worth 400) around the start at (-50, 0): four on the roads, four more switched on
# one at a time; spawners add robots from two crossings.
CAREER4_CARS = [(-50, 30, 0), (0, 0, 90), (-100, 0, 90), (-50, -50, 180)]
CAREER4_LATER_CARS = [(0, 50, 0), (-100, -50, 0), (50, 0, -90), (-50, 100, 180)]
CAREER4_GROUND = [("robot", -20, 0), ("animal", -50, -25), ("robot", -75, 50), ("robot", 0, -30),
                  ("animal", -100, 25), ("robot", 25, 50), ("robot", -50, 75),
                  ("animal", -25, -50)]
CAREER4_SPAWNERS = [(-100, 50, "robot", 30), (0, -50, "animal", 35)]

# Everything at once around the start at (0, -50).
CAREER5_CRAFT = [((0, 0), 17, 8, 30, 0), ((50, -50), 18, 8, -30, 120), ((-50, -50), 16, 8, 28, 240),
                 ((50, 0), 19, 8, -28, 60), ((-50, 0), 17, 8, 32, 180),
                 ((0, -100), 18, 8, -32, 300)]
CAREER5_CARS = [(0, -20, 0), (50, -75, 0), (-50, -25, 180), (25, 0, 90), (-25, -100, -90)]
CAREER5_GROUND = [("robot", 0, -25), ("animal", 25, -50), ("robot", -25, -50), ("robot", 50, -25),
                  ("animal", -50, -75), ("robot", 0, 25), ("robot", 75, -50), ("animal", -75, -50),
                  ("robot", 50, 25), ("robot", -50, 25), ("animal", 0, -75), ("robot", 100, -50),
                  ("robot", -100, -50), ("animal", 25, -100), ("robot", -25, 0),
                  ("robot", 50, -100)]
CAREER5_DROPS = [(50, 50, "car"), (-50, 50, "car")]
CAREER5_SPAWNERS = [(100, 0, "robot", 30), (-100, 0, "animal", 30)]

# Survival around the start at (-50, -50): waves from spawners, and a squad switched on at
# random intervals.
SURVIVAL_SPAWNERS = [(0, -50, "robot", 18), (-50, 0, "animal", 20), (-100, -100, "robot", 22),
                     (-50, -100, "car", 40)]
SURVIVAL_SQUAD = [("robot", -25, -50), ("animal", -50, -25), ("robot", -75, -50),
                  ("robot", -50, -75)]

# The spawners circle a few metres on their crossing: a step of 5 cm and a turn of 1 degree a
# frame make a circle of about 2.9 m radius whatever the frame rate.
SPAWNER_STEP, SPAWNER_TURN = 0.05, 1.0


class Ids:
    """Hands out the numbers that make each enemy's ids unique in the scene."""

    def __init__(self):
        self.ground, self.car, self.craft = 10, 0, 0

    def next(self, what):
        n = getattr(self, what)
        setattr(self, what, n + 1)
        return n


def ground(ids, entries, active=True):
    out = []
    for kind, x, z in entries:
        e = enemy(kind, ids.next("ground"), x, z)
        if not active:
            e["active"] = False
        out.append(e)
    return out


def cars(ids, entries, active=True):
    out = []
    for x, z, yaw in entries:
        c = car(ids.next("car"), x, z, yaw)
        if not active:
            c["active"] = False
        out.append(c)
    return out


def air(ids, entries):
    out = []
    for center, height, radius, speed, phase in entries:
        body, focus = craft(ids.next("craft"), center, height, radius, speed, phase)
        out += [focus, body]
    return out


def _hunter(e, detect=60):
    """A wave enemy notices the player from far off, so the wave comes to the player."""
    for comp in e["components"]:
        if comp["type"] == "AIController":
            comp["DetectRange"] = detect
            comp["LostSightDistance"] = detect * 2
            comp["MoveRadius"] = 20
    return e


def templates():
    """The spawners' templates, kept under the scene's inactive templates root."""
    return [_hunter(enemy("robot", 90, 0, 0)), _hunter(enemy("animal", 91, 0, 0)),
            car(90, 0, 0)]


TEMPLATE = {"robot": "#enemy90", "animal": "#enemy91", "car": "#car90"}


def spawner(name, x, z, kind, every, on_start=False):
    return {"name": name, "transform": {"position": [x, 0, z]},
            "components": [{"type": "Spawner", "templateToSpawn": TEMPLATE[kind],
                            "spawnFrequency": every, "spawnOnStart": on_start,
                            "moveAmount": SPAWNER_STEP, "turnAmount": SPAWNER_TURN}]}


def activator(name, ids_of, every, at_random=False):
    return {"name": name, "components": [{"type": "ActiveEnemyAfterTime", "Activetime": every,
                                          "RandomEnemy": at_random, "Enemy": ids_of}]}


def career2():
    return ground(Ids(), CAREER2)


def career3(ids):
    ids.ground = 40
    return air(ids, CAREER3_CRAFT) + ground(ids, CAREER3_GROUND)


def career4(ids):
    ids.ground = 50
    kids = cars(ids, CAREER4_CARS)
    later = cars(ids, CAREER4_LATER_CARS, active=False)
    kids += later + ground(ids, CAREER4_GROUND)
    kids.append(activator("CarsOverTime", ["#" + c["id"] for c in later], 20))
    kids += [spawner("Spawner%d" % i, x, z, kind, every)
             for i, (x, z, kind, every) in enumerate(CAREER4_SPAWNERS)]
    return kids


def career5(ids):
    ids.ground = 60
    kids = air(ids, CAREER5_CRAFT) + cars(ids, CAREER5_CARS) + ground(ids, CAREER5_GROUND)
    kids += [{"name": "Drop%d" % i, "transform": {"position": [x, 0, z]},
              "components": [{"type": "EnemySpawn", "templateToSpawn": TEMPLATE[kind]}]}
             for i, (x, z, kind) in enumerate(CAREER5_DROPS)]
    kids += [spawner("Spawner%d" % i, x, z, kind, every)
             for i, (x, z, kind, every) in enumerate(CAREER5_SPAWNERS)]
    return kids


def survival1(ids):
    ids.ground = 80
    squad = [_hunter(e) for e in ground(ids, SURVIVAL_SQUAD, active=False)]
    kids = [spawner("Wave%d" % i, x, z, kind, every, on_start=True)
            for i, (x, z, kind, every) in enumerate(SURVIVAL_SPAWNERS)]
    return kids + squad + [activator("Squad", ["#" + e["id"] for e in squad], 12, True)]


def level_children():
    """The children of each level's content root by its name; Career 1 is built elsewhere."""
    ids = Ids()
    return {"Career2": career2(), "Career3": career3(ids), "Career4": career4(ids),
            "Career5": career5(ids), "Survival1": survival1(ids)}
