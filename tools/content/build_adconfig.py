"""The remote ad configuration reader of the main menu and the cross-promotion pop-up of the hub.

The pop-up sits last in the hub's canvas, so it draws over the menus and the result panels. Its
picture is the element Promo_Image shows and hides: the poster itself opens the promoted game's
store page, as does the button under it; the corner button closes it.
"""

from ui import ACCENT, GOLD, WHITE, button, calls, image, obj, rect, text

PROMO = "#promo"

TERMS = {
    "en": {"Promo/Title": "Try our other games", "Promo/Play": "Play now", "Promo/Close": "Close"},
    "es": {"Promo/Title": "Prueba nuestros otros juegos", "Promo/Play": "Jugar ahora", "Promo/Close": "Cerrar"},
    "de": {"Promo/Title": "Probier unsere anderen Spiele", "Promo/Play": "Jetzt spielen", "Promo/Close": "Schließen"},
}


def reader():
    """The main menu's reader: it downloads the configuration each time the menu starts."""
    return {"name": "AdConfigReader", "components": [{"type": "Reader"}]}


def promo_popup():
    play = (PROMO, "Promo_Image", "playLink", "")
    close = (PROMO, "Promo_Image", "destroyPopUp")
    # 960 x 600 keeps the 640 x 400 posters' shape; the title sits above and the play button
    # below the picture, all inside the 1920 x 1080 reference.
    # Four bands around the picture dim the rest of the screen and take its clicks, so the
    # pop-up is modal while shown (children draw over their parent, so none may cover it).
    dim = "#000000B0"
    bands = [
        image("DimTop", dim, anchor=(0.5, 1), pivot=(0.5, 0), size=(8000, 4000)),
        image("DimBottom", dim, anchor=(0.5, 0), pivot=(0.5, 1), size=(8000, 4000)),
        image("DimLeft", dim, anchor=(0, 0.5), pivot=(1, 0.5), size=(4000, 600)),
        image("DimRight", dim, anchor=(1, 0.5), pivot=(0, 0.5), size=(4000, 600)),
    ]
    picture = obj("PromoPicture", [
        rect(size=(960, 600), pos=(0, 20)),
        {"type": "Image", "color": WHITE},
        {"type": "Button", "onClick": calls(play)},
    ], bands + [
        # The title band and the close button share the strip above the picture.
        obj("TitleBand", [rect(anchor=(0, 1), pivot=(0, 0), size=(700, 110), pos=(0, 0)),
                          {"type": "Image", "color": "#1B2430F0"}],
            [text("Title", "Promo/Title", size=(680, 100), font=48, color=GOLD)]),
        button("Play", "Promo/Play", calls(play), anchor=(0.5, 0), pivot=(0.5, 1),
               pos=(0, -20), size=(480, 120), font=52, color=ACCENT),
        button("Close", "Promo/Close", calls(close), anchor=(1, 1), pivot=(1, 0), pos=(0, 0),
               size=(260, 110), font=40, color="#8A3B2E"),
    ], id="promoPicture", active=False)
    return obj("PromoPopUp", [rect(stretch=(0, 0, 1, 1), size=(0, 0)),
                              {"type": "Promo_Image", "promoImage": "#promoPicture"}],
               [picture], id="promo")
