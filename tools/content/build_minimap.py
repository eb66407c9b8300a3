"""The minimap: its widget on the gameplay HUD (top-left, under the health and stamina bars) and
the markers that objects carry on it.

The widget draws the city's streets around the active form, the form's arrow at its centre and
every shown marker; the level controller tells the map ("#map") which form to follow."""

from ui import obj, rect

ENEMY_RED = "#F03A2E"


def minimap_widget():
    """A round map 300 units across, its top-left corner under the bars of the hub's HUD."""
    view = {"type": "MinimapView", "map": "#map", "raycastTarget": False, "round": True,
            "rimWidth": 7, "arrowSize": 46, "rimColor": "#101418E6",
            "colors": {"ground": "#24302C", "block": "#2E3940", "street": "#D9D2BE",
                       "building": "#44525C"}}
    return obj("Minimap", [rect(anchor=(0, 1), pivot=(0, 1), size=(300, 300), pos=(40, -170)),
                           view], id="minimapView")


def enemy_marker():
    """Enemies show as red dots, held on the rim while they are out of the map's range."""
    return {"type": "MinimapMarker", "color": ENEMY_RED, "shape": "Circle", "size": 18,
            "keepOnEdge": True}
