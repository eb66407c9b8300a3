"""Small builders for UI objects in the scene format (docs/scene-format.md).

Positions are canvas units of the 1920 x 1080 reference, anchors and pivots 0..1 with Y up.
"""

ACCENT = "#F08A24"      # buttons
ACCENT_DARK = "#B65E10"
PANEL = "#1B2430E6"     # dark translucent panels
WHITE = "#FFFFFF"
GOLD = "#F5C542"


def rect(anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), pivot=None, stretch=None):
    r = {"type": "RectTransform", "sizeDelta": list(size), "anchoredPosition": list(pos)}
    if stretch:  # (minx, miny, maxx, maxy)
        r["anchorMin"] = [stretch[0], stretch[1]]
        r["anchorMax"] = [stretch[2], stretch[3]]
    else:
        r["anchorMin"] = list(anchor)
        r["anchorMax"] = list(anchor)
    r["pivot"] = list(pivot if pivot else anchor if not stretch else (0.5, 0.5))
    return r


def obj(name, components, children=None, active=True, id=None, tag=None):
    o = {"name": name}
    if id:
        o["id"] = id
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    o["components"] = components
    if children:
        o["children"] = children
    return o


def text(name, term=None, literal=None, anchor=(0.5, 0.5), size=(600, 80), pos=(0, 0), font=40,
         align="MiddleCenter", color=WHITE, outline=True, id=None, active=True, pivot=None,
         components=()):
    comps = [rect(anchor, size, pos, pivot),
             {"type": "Text", "text": literal if literal is not None else (term or ""),
              "fontSize": font, "alignment": align, "color": color, "outline": outline}]
    if term:
        comps.append({"type": "LocalizedText", "term": term})
    comps += list(components)
    return obj(name, comps, id=id, active=active)


def image(name, color, anchor=(0.5, 0.5), size=(100, 100), pos=(0, 0), stretch=None, id=None,
          fill=None, children=None, active=True, raycast=True, pivot=None):
    img = {"type": "Image", "color": color, "raycastTarget": raycast}
    if fill:
        img["imageType"] = "Filled"
        img["fillMethod"] = fill
        img["fillAmount"] = 1.0
    return obj(name, [rect(anchor, size, pos, pivot, stretch), img], children, id=id, active=active)


def calls(*bindings):
    """[(target, component, method, argument?)] -> event list."""
    out = []
    for b in bindings:
        e = {"target": b[0], "component": b[1], "method": b[2]}
        if len(b) > 3:
            e["argument"] = b[3]
        out.append(e)
    return out


def button(name, term, on_click, anchor=(0.5, 0.5), size=(420, 110), pos=(0, 0), color=ACCENT,
           font=44, id=None, active=True, literal=None, pivot=None, components=()):
    label = text("Label", term=term, literal=literal, size=(size[0] - 20, size[1] - 10), font=font)
    return obj(name, [rect(anchor, size, pos, pivot),
                      {"type": "Image", "color": color},
                      {"type": "Button", "onClick": on_click}] + list(components),
               [label], id=id, active=active)


def panel(name, children, size=(900, 640), pos=(0, 0), id=None, active=True, color=PANEL,
          anchor=(0.5, 0.5)):
    return image(name, color, anchor=anchor, size=size, pos=pos, id=id, children=children,
                 active=active)


def stretch_root(name, children, id=None, active=True):
    return obj(name, [rect(stretch=(0, 0, 1, 1), size=(0, 0))], children, id=id, active=active)


def show(target, on=True):
    """A binding that shows or hides an object carrying an ObjectActivator."""
    return (target, "ObjectActivator", "SetActive", on)


ACTIVATOR = {"type": "ObjectActivator"}
