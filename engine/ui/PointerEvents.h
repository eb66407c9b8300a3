// Pointer events of the UI (mouse and touch, in screen pixels, origin top-left, Y down) and the
// handler interfaces components implement to receive them. The event system sends each event to
// the first component implementing the interface on the hit object or, failing that, its nearest
// ancestor that has one.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace tf {

struct PointerEventData {
    int pointerId = -1;  // -1: the mouse; touches count from 0
    Vector2 position{0, 0};
    Vector2 pressPosition{0, 0};
    Vector2 delta{0, 0};  // since the previous event of this pointer
    bool dragging = false;
    Ref<GameObject> pointerPress;  // object that took the press
    Ref<GameObject> hovered;       // topmost raycast target under the pointer
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace tf
