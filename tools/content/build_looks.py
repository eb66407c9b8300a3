"""The heroes' looks as data: four textures per skinnable material, one material per form part.

Look 0 steel blue with orange accents, 1 red and black, 2 green camouflage, 3 gold and white.
The models (RobotModel, VehicleModel, AnimalModel) draw with the materials of these names, and the
level controller dresses them by setting each material's main texture to the chosen look's.
"""

FORMS = ["Robot", "Vehicle", "Animal"]

BODY = ["stripes size=64 count=6 a=#4a6f96 b=#406081",
        "stripes size=64 count=6 a=#b8262b b=#9e2125",
        "camo size=64 a=#56683a b=#7d8c4e c=#2e3922 scale=10 seed=7",
        "stripes size=64 count=6 a=#d8a93a b=#ba9132"]
ACCENT = ["solid size=4 a=#f08a24",
          "stripes size=32 count=4 a=#1e1e22 b=#2c2c31",
          "camo size=64 a=#3c4630 b=#8c7f52 c=#23291c scale=8 seed=3",
          "stripes size=32 count=4 a=#f2efe6 b=#e4e0d4"]


def textures():
    out = {}
    for i, d in enumerate(BODY):
        out["LookBody%d" % i] = {"procedural": d}
    for i, d in enumerate(ACCENT):
        out["LookAccent%d" % i] = {"procedural": d}
    return out


def materials():
    out = {}
    for f in FORMS:
        out["Hero%sBody" % f] = {"color": "#FFFFFF", "lit": True,
                                 "textures": ["LookBody%d" % i for i in range(4)]}
        out["Hero%sAccent" % f] = {"color": "#FFFFFF", "lit": True,
                                   "textures": ["LookAccent%d" % i for i in range(4)]}
    return out


def player_data(form):
    """The roster entry's skinnable materials of one form, with a texture per look."""
    return [{"MaterialVal": "Hero%sBody" % form, "TextureVal": ["LookBody%d" % i for i in range(4)]},
            {"MaterialVal": "Hero%sAccent" % form,
             "TextureVal": ["LookAccent%d" % i for i in range(4)]}]
