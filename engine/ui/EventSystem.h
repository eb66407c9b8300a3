// The UI's input and drawing service for one world. Pointer events (mouse and touches, screen
// pixels) are queued as they arrive and delivered at the input step of the next frame: hit
// testing finds the topmost raycast-target graphic under the pointer (canvases by sorting order,
// later hierarchy elements first, clipped by masks), then press / release / click / drag / hover
// go to the handler interfaces on that object or its nearest ancestor that has one. A click is a
// press and release on the same handler without a drag in between.
// The UI blocks the world's input under it: game input asks IsPointerOverUI first.
#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/RenderBackend.h"
#include "engine/ui/PointerEvents.h"

namespace tf {

class Graphic;
class Canvas;

class EventSystem final : public WorldSystem {
public:
    static constexpr int kMousePointer = -1;

    // The system of `world`, added if it has none; draws through the world's RenderSystem if
    // there is one.
    static EventSystem& Install(World& world);
    // The system of the current world, or null.
    static EventSystem* Find();
    ~EventSystem() override;

    float dragThreshold = 10;  // pixels a press must move to become a drag

    // Queued; delivered at the next frame's input step (or by ProcessEvents()).
    void PointerDown(int pointerId, Vector2 screen);
    void PointerMove(int pointerId, Vector2 screen);
    void PointerUp(int pointerId, Vector2 screen);
    // Press and release at a point (a touch tap); true when a raycast target is there now.
    bool Tap(Vector2 screen);
    // Taps the UI element at an object path ("Canvas/Menu/Play"): the press, release and click
    // go straight to it. False when no active element has that path.
    bool TapPath(const std::string& path);

    void ProcessEvents();
    void OnInput(World& world) override;

    // Topmost raycast-target graphic's object at the point, or null.
    GameObject* Raycast(Vector2 screen) const;
    // Every raycast target at the point, topmost first.
    std::vector<GameObject*> RaycastAll(Vector2 screen) const;
    // Whether the pointer's last known position (or a press in progress) is over the UI.
    bool IsPointerOverUI(int pointerId = kMousePointer) const;
    bool IsPointerOverUI(Vector2 screen) const { return Raycast(screen) != nullptr; }

    // Every visible graphic in draw order (bottom first), with its clip rectangle if masked.
    struct DrawItem {
        Graphic* graphic;
        bool clipped;
        float clip[4];  // x, y, w, h in pixels
    };
    std::vector<DrawItem> CollectGraphics(bool raycastOnly) const;
    // Appends the overlay geometry of every canvas.
    void BuildOverlay(OverlayList& out) const;

private:
    struct Queued {
        enum class Kind { Down, Move, Up, TapObject } kind;
        int pointer;
        Vector2 position;
        Ref<GameObject> target;
    };
    struct PointerState {
        Vector2 position{0, 0};
        bool down = false;
        bool overUI = false;
        PointerEventData data;
        Ref<GameObject> pressHandler;  // object whose component took OnPointerDown
        Ref<GameObject> clickHandler;  // object that would take the click
        Ref<GameObject> dragHandler;
        Ref<GameObject> hoverHandler;
    };
    void Deliver(const Queued& q);
    void DeliverTapTo(GameObject& target);

    std::deque<Queued> m_queue;
    std::unordered_map<int, PointerState> m_pointers;
    class RenderSystem* m_render = nullptr;
    int m_overlayId = 0;
};

}  // namespace tf
