"""The character screen of the hub: the hero's three forms on turntables in the shown look, the
coin balance, each look's price or play button, the buying confirmation and the coins-video offer.

The forms draw with the shared hero materials (build_looks.py), so applying a look here re-skins
them, and the level dresses its forms from the look stored on buying or play.
"""

from build_looks import FORMS
from ui import ACTIVATOR, GOLD, button, calls, image, obj, panel, rect, show, stretch_root, text

HUB = "#hub"
SHOP = "#characters"
PRICES = [0, 2500, 5000, 7500]  # look 0 is always owned

# The turntables stand far above the city, out of reach of the menu camera's far plane, and a
# camera of their own draws them over the menu's view while the screen is open.
STAGE_HEIGHT = 2000
# Form, model type, place on the stage (x), pedestal diameter.
STANDS = [("Robot", "RobotModel", -5.0, 2.6), ("Vehicle", "VehicleModel", 0.0, 6.2),
          ("Animal", "AnimalModel", 5.2, 3.2)]


def shop_call(method):
    return (SHOP, "CharacterSelection", method)


def click():
    return (HUB, "UIManager", "ButtonSound")


def looks():
    """The looks in browsing order: the ownership key, every form's two materials, the price."""
    out = []
    for k, price in enumerate(PRICES):
        skins = []
        for form in FORMS:
            skins.append({"Mat": "Hero%sBody" % form, "Tex": "LookBody%d" % k})
            skins.append({"Mat": "Hero%sAccent" % form, "Tex": "LookAccent%d" % k})
        # The level's skin reward writes the same form of key.
        out.append({"PlayerId": "Player (%d)" % k, "SkinsData": skins, "Price": price})
    return out


def stand(name, model, x, diameter, speed):
    pedestal = {"name": "Pedestal", "transform": {"position": [0, -0.2, 0],
                                                  "scale": [diameter, 0.4, diameter]},
                "components": [{"type": "MeshFilter", "mesh": "cylinder"},
                               {"type": "MeshRenderer", "materials": ["Steel"]}]}
    form = {"name": name, "transform": {"rotation": [0, 0, 0]}, "components": [{"type": model}]}
    return {"name": name + "Stand", "transform": {"position": [x, 0, 0]},
            "components": [{"type": "Turntable", "degreesPerSecond": speed}],
            "children": [pedestal, form]}


def stage():
    cam = {"name": "StageCamera", "transform": {"position": [0, 3.6, -15.5], "rotation": [11, 0, 0]},
           "components": [{"type": "Camera", "fieldOfView": 29, "nearClipPlane": 0.3,
                           "farClipPlane": 80, "depth": 10, "clearFlags": "SolidColor",
                           "backgroundColor": "#1E2A38"}]}
    lamp = {"name": "StageLight", "transform": {"rotation": [40, -30, 0]},
            "components": [{"type": "Light", "intensity": 0.5}]}
    stands = [stand(n, m, x, d, 24 if i % 2 == 0 else -24)
              for i, (n, m, x, d) in enumerate(STANDS)]
    return {"name": "Stage", "transform": {"position": [0, STAGE_HEIGHT, 0]},
            "children": [cam, lamp] + stands}


def dialog(name, id, title, body, yes, no):
    """A confirmation over a dimming layer that takes the clicks meant for the screen."""
    box = panel("Dialog", [
        text("Title", title, pos=(0, 180), size=(820, 90), font=56),
        text("Body", body, pos=(0, 60), size=(820, 120), font=38),
        button("Yes", yes[0], calls(click(), *yes[1]), pos=(-220, -170), size=(400, 120)),
        button("No", no[0], calls(click(), *no[1]), pos=(220, -170), size=(400, 120),
               color="#2B3A4A"),
    ], size=(960, 560), color="#1B2430")
    layer = image(name, "#000000A0", stretch=(0, 0, 1, 1), size=(0, 0), id=id, active=False,
                  children=[box])
    layer["components"].append(ACTIVATOR)
    return layer


def character_screen():
    top = image("TopBar", "#10151CC0", anchor=(0.5, 1), pivot=(0.5, 1), size=(1920, 200),
                pos=(0, 0), raycast=False)
    coins = [text("CoinsLabel", "Result/Coins", anchor=(1, 1), pos=(-60, -35), size=(420, 50),
                  font=34),
             text("Coins", literal="0", anchor=(1, 1), pos=(-60, -85), size=(420, 80), font=60,
                  color=GOLD, id="charCoins")]
    price = image("PricePanel", "#10151CD0", anchor=(0.5, 0), size=(520, 130), pos=(0, 115),
                  id="pricePanel", raycast=False, children=[
                      text("Label", "Shop/Price", pos=(-140, 0), size=(240, 80), font=40,
                           align="MiddleRight"),
                      text("Price", literal="0", pos=(140, 0), size=(240, 90), font=60,
                           color=GOLD, align="MiddleLeft", id="charPrice")])
    price["components"].append(ACTIVATOR)
    buy = button("Buy", "Shop/Buy", calls(click(), show("#buyPnl"), show("#buyBtn", False)),
                 anchor=(1, 0), pos=(-60, 115), size=(380, 130), font=52, id="buyBtn",
                 active=False, color="#3C8F5A", components=[ACTIVATOR])
    play = button("Play", "Menu/Play", calls(click(), shop_call("play")), anchor=(1, 0),
                  pos=(-60, 115), size=(380, 130), font=56, id="playBtn",
                  components=[ACTIVATOR])
    confirm = dialog("BuyPnl", "buyPnl", "Shop/ConfirmTitle", "Shop/ConfirmBody",
                     ("Shop/Yes", [shop_call("BuyNow")]), ("Shop/Later", [shop_call("BuyLater")]))
    offer = dialog("WatchVideoPanel", "videoPnl", "Shop/ShortTitle", "Shop/ShortBody",
                   ("Shop/Watch", [shop_call("WatchVideo")]),
                   ("Shop/NoThanks", [shop_call("ifVideoNotWatched")]))
    root = stretch_root("CharacterRoot", [
        stage(),
        top,
        text("Title", "Menu/Character", anchor=(0.5, 1), pos=(0, -45), size=(900, 110), font=80),
    ] + coins + [
        # Browsing flanks the price, in the row of the buttons, clear of the forms.
        button("Previous", None, calls(click(), shop_call("PreviousPlayer")), anchor=(0.5, 0),
               pos=(-355, 115), size=(150, 130), literal="<", font=80),
        button("Next", None, calls(click(), shop_call("NextPlayer")), anchor=(0.5, 0),
               pos=(355, 115), size=(150, 130), literal=">", font=80),
        button("Home", "Menu/MainMenu", calls(click(), shop_call("GotoHome")), anchor=(0, 0),
               pos=(60, 115), size=(360, 130), color="#2B3A4A"),
        price, buy, play, confirm, offer,
    ], id="characters", active=False)
    root["components"] += [ACTIVATOR, {
        "type": "CharacterSelection", "buyBtn": "#buyBtn", "BuyPnl": "#buyPnl",
        "playbtn": "#playBtn", "scoretxt": "#charCoins", "Playerprice": "#charPrice",
        "watchVideoPanel": "#videoPnl", "PlayerData": looks()}]
    return root


TERMS = {
    "en": {"Shop/Price": "Price", "Shop/Buy": "Buy", "Shop/ConfirmTitle": "Buy this look?",
           "Shop/ConfirmBody": "The price is taken from your coins.", "Shop/Yes": "Buy",
           "Shop/Later": "Later", "Shop/ShortTitle": "Not enough coins",
           "Shop/ShortBody": "Watch a video to get 1000 coins.", "Shop/Watch": "Watch video",
           "Shop/NoThanks": "No thanks"},
    "es": {"Shop/Price": "Precio", "Shop/Buy": "Comprar",
           "Shop/ConfirmTitle": "¿Comprar este aspecto?",
           "Shop/ConfirmBody": "El precio se descuenta de tus monedas.", "Shop/Yes": "Comprar",
           "Shop/Later": "Más tarde", "Shop/ShortTitle": "Faltan monedas",
           "Shop/ShortBody": "Mira un vídeo y consigue 1000 monedas.", "Shop/Watch": "Ver vídeo",
           "Shop/NoThanks": "No, gracias"},
    "de": {"Shop/Price": "Preis", "Shop/Buy": "Kaufen", "Shop/ConfirmTitle": "Diesen Look kaufen?",
           "Shop/ConfirmBody": "Der Preis wird von deinen Münzen abgezogen.",
           "Shop/Yes": "Kaufen", "Shop/Later": "Später", "Shop/ShortTitle": "Zu wenig Münzen",
           "Shop/ShortBody": "Sieh dir ein Video an und erhalte 1000 Münzen.",
           "Shop/Watch": "Video ansehen", "Shop/NoThanks": "Nein, danke"},
}
