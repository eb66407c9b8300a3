/*
 * Turns queued pointer input into handler calls on UI objects, and visible graphics into overlay
 * draw commands. The input methods only append to m_queue; OnInput() drains it in order, and
 * m_pointers carries what a press found over to the moves and release that follow. Drawing and hit
 * testing share CollectGraphics(): its list runs back to front for painting and is read in reverse
 * for hits, so what is seen on top is hit first.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <functional>
#include <glm/geometric.hpp>

#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace tf {
namespace {

// The first enabled component implementing I on `go` or its nearest ancestor that has one.
template <class I>
I* FindHandler(GameObject* go, GameObject** owner = nullptr) {
    // Climbs from the hit object, so a press on a label inside a button reaches the button. A null
    // `go` gives null and leaves `owner` untouched.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        for (Component* c : t->gameObject()->GetComponents<Component>()) {
            I* h = dynamic_cast<I*>(c);
            if (!h) continue;
            // A disabled handler is passed over and the search goes on, to further components and
            // then to the parents.
            if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
            if (owner) *owner = t->gameObject();
            return h;
        }
    }
    return nullptr;
}

// The handler on exactly this object (the one found when the press began).
template <class I>
I* HandlerOn(const Ref<GameObject>& go) {
    GameObject* g = go.get();
    if (!g) return nullptr;
    GameObject* owner = nullptr;
    I* h = FindHandler<I>(g, &owner);
    // FindHandler() may have climbed to a parent. Comparing owners rejects that, so an event is
    // not diverted to an ancestor when the remembered object's own handler has been disabled
    // since.
    return owner == g ? h : nullptr;
}

}  // namespace

EventSystem& EventSystem::Install(World& world) {
    // A repeated call returns here, which keeps the overlay provider from being added twice. It
    // also means the render system must exist before the first Install(), as a later call will not
    // hook it up.
    if (auto* e = world.GetSystem<EventSystem>()) return *e;
    auto& e = world.AddSystem<EventSystem>();
    if (auto* r = world.GetSystem<RenderSystem>()) {
        e.m_render = r;
        e.m_overlayId = r->AddOverlayProvider([&e](OverlayList& out, bool build) {
            if (build) e.BuildOverlay(out);
        });
    }
    return e;
}

EventSystem* EventSystem::Find() {
    return World::HasCurrent() ? World::Current().GetSystem<EventSystem>() : nullptr;
}

EventSystem::~EventSystem() {
    // The provider's lambda holds a reference to this object, so it must not outlive it.
    if (m_render) m_render->RemoveOverlayProvider(m_overlayId);
}

void EventSystem::PointerDown(int id, Vector2 p) {
    m_queue.push_back({Queued::Kind::Down, id, p, {}});
}
void EventSystem::PointerMove(int id, Vector2 p) {
    m_queue.push_back({Queued::Kind::Move, id, p, {}});
}
void EventSystem::PointerUp(int id, Vector2 p) {
    m_queue.push_back({Queued::Kind::Up, id, p, {}});
}

bool EventSystem::Tap(Vector2 p) {
    // A pointer id of its own, so a tap never disturbs a real touch in progress.
    constexpr int kTapPointer = 1 << 20;
    PointerDown(kTapPointer, p);
    PointerUp(kTapPointer, p);
    // Answers for the UI as it stands now; the two queued events are delivered later and look up
    // their target again.
    return Raycast(p) != nullptr;
}

bool EventSystem::TapPath(const std::string& path) {
    if (!World::HasCurrent() || path.empty()) return false;
    // "Menu/Play" gives the root "Menu" and the child path "Play". Without a slash, substr takes
    // the whole text and the root itself is the target. If a root of that name lacks an active
    // match, the next one is tried.
    const auto slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    for (GameObject* root : World::Current().RootObjects()) {
        if (root->name != rootName || !root->activeInHierarchy()) continue;
        Transform* t = slash == std::string::npos ? root->transform()
                                                  : root->transform()->Find(path.substr(slash + 1));
        if (t && t->gameObject()->activeInHierarchy()) {
            m_queue.push_back({Queued::Kind::TapObject, 0, {}, Ref<GameObject>(t->gameObject())});
            return true;
        }
    }
    return false;
}

void EventSystem::OnInput(World&) {
    ProcessEvents();
}

void EventSystem::ProcessEvents() {
    while (!m_queue.empty()) {
        // Copied before the pop, which destroys the front element. Events that a handler queues
        // meanwhile are delivered in the same call.
        Queued q = m_queue.front();
        m_queue.pop_front();
        Deliver(q);
    }
}

// Goes straight to the target without a raycast or pointer state, so masks and covering graphics
// do not matter here.
void EventSystem::DeliverTapTo(GameObject& target) {
    PointerEventData e;
    e.pointerId = 0;
    if (auto* rt = target.GetComponent<RectTransform>())
        e.position = e.pressPosition = rt->screenRect().center();
    e.pointerPress = &target;
    e.hovered = &target;
    // A handler may destroy the target, so the reference is tested again before each further
    // lookup.
    Ref<GameObject> ref(&target);
    if (auto* h = FindHandler<IPointerDownHandler>(&target)) h->OnPointerDown(e);
    if (!ref) return;
    if (auto* h = FindHandler<IPointerUpHandler>(&target)) h->OnPointerUp(e);
    if (!ref) return;
    if (auto* h = FindHandler<IPointerClickHandler>(&target)) h->OnPointerClick(e);
}

void EventSystem::Deliver(const Queued& q) {
    if (q.kind == Queued::Kind::TapObject) {
        if (GameObject* g = q.target.get()) DeliverTapTo(*g);
        return;
    }
    PointerState& s = m_pointers[q.pointer];
    PointerEventData& e = s.data;
    e.pointerId = q.pointer;
    // Must come before the stored position is overwritten: from (100, 50) to (104, 47) the delta
    // is (4, -3).
    e.delta = q.position - s.position;
    e.position = q.position;
    s.position = q.position;
    GameObject* hit = Raycast(q.position);
    e.hovered = hit;

    // Hover (the mouse, or a finger while it is down).
    if (q.pointer == kMousePointer || q.kind != Queued::Kind::Up) {
        // Hover is tracked by owning object, not by graphic, so moving between two graphics of one
        // button sends nothing. The old owner gets its exit before the new one gets its enter.
        GameObject* enterOwner = nullptr;
        FindHandler<IPointerEnterHandler>(hit, &enterOwner);
        if (enterOwner != s.hoverHandler.get()) {
            if (auto* h = HandlerOn<IPointerExitHandler>(s.hoverHandler)) h->OnPointerExit(e);
            s.hoverHandler = enterOwner;
            if (auto* h = HandlerOn<IPointerEnterHandler>(s.hoverHandler)) h->OnPointerEnter(e);
        }
    }

    switch (q.kind) {
        case Queued::Kind::Down: {
            s.down = true;
            e.pressPosition = q.position;
            e.dragging = false;
            // Press, click and drag owners are looked up separately and may differ: a button
            // inside a draggable panel takes the click while the panel takes the drag. They are
            // stored as objects for the later events, before the handler runs.
            GameObject* owner = nullptr;
            IPointerDownHandler* down = FindHandler<IPointerDownHandler>(hit, &owner);
            s.pressHandler = owner;
            e.pointerPress = owner;
            GameObject* clickOwner = nullptr;
            FindHandler<IPointerClickHandler>(hit, &clickOwner);
            s.clickHandler = clickOwner;
            GameObject* dragOwner = nullptr;
            FindHandler<IDragHandler>(hit, &dragOwner);
            s.dragHandler = dragOwner;
            if (down) down->OnPointerDown(e);
            break;
        }
        case Queued::Kind::Move: {
            if (!s.down) break;
            // With a threshold of 10, a press at (100, 100) becomes a drag at (106, 108), exactly
            // 10 away, but not at (105, 108). The move that starts the drag also sends the first
            // OnDrag.
            if (!e.dragging && s.dragHandler &&
                glm::length(q.position - e.pressPosition) >= dragThreshold) {
                e.dragging = true;
                if (auto* h = HandlerOn<IBeginDragHandler>(s.dragHandler)) h->OnBeginDrag(e);
            }
            if (e.dragging)
                if (auto* h = HandlerOn<IDragHandler>(s.dragHandler)) h->OnDrag(e);
            break;
        }
        case Queued::Kind::Up: {
            if (!s.down) break;
            // Goes to the object that took the press, wherever the pointer is now, so it can drop
            // its pressed state.
            if (auto* h = HandlerOn<IPointerUpHandler>(s.pressHandler)) h->OnPointerUp(e);
            // A drag rules out a click. Otherwise the release must resolve to the same click owner
            // as the press; sliding from a button's label to its icon still counts.
            if (e.dragging) {
                if (auto* h = HandlerOn<IEndDragHandler>(s.dragHandler)) h->OnEndDrag(e);
            } else if (s.clickHandler) {
                GameObject* clickOwner = nullptr;
                FindHandler<IPointerClickHandler>(hit, &clickOwner);
                if (clickOwner && clickOwner == s.clickHandler.get())
                    if (auto* h = HandlerOn<IPointerClickHandler>(s.clickHandler))
                        h->OnPointerClick(e);
            }
            if (q.pointer != kMousePointer) {
                // A lifted finger has no position any more.
                if (auto* h = HandlerOn<IPointerExitHandler>(s.hoverHandler)) h->OnPointerExit(e);
                // `s` and `e` refer into the erased entry, so nothing may use them after this.
                m_pointers.erase(q.pointer);
                return;
            }
            // The mouse keeps its entry, and with it position and hover; only the press ends.
            s.down = false;
            e.dragging = false;
            s.pressHandler.reset();
            s.clickHandler.reset();
            s.dragHandler.reset();
            break;
        }
        default:
            break;
    }
}

std::vector<EventSystem::DrawItem> EventSystem::CollectGraphics(bool raycastOnly) const {
    std::vector<DrawItem> out;
    std::vector<Canvas*> canvases;
    // Nested canvases are reached through their root's hierarchy; starting from them too would
    // list their graphics twice.
    for (Canvas* c : Canvas::all())
        if (c->isRootCanvas()) canvases.push_back(c);
    // Stable, so canvases with equal sortingOrder keep their registry order.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    // The clip is passed by value: a mask narrows it for its own descendants and leaves siblings
    // alone.
    std::function<void(Transform*, bool, Rect)> visit = [&](Transform* t, bool clipped, Rect clip) {
        GameObject* go = t->gameObject();
        if (!go->activeInHierarchy()) return;
        if (auto* nested = go->GetComponent<Canvas>(); nested && !nested->enabled()) return;
        auto* rt = go->GetComponent<RectTransform>();
        bool maskHidesGraphic = false;
        bool childClipped = clipped;
        Rect childClip = clip;
        auto* mask = go->GetComponent<Mask>();
        auto* rmask = go->GetComponent<RectMask2D>();
        if (rt && ((mask && mask->enabled()) || (rmask && rmask->enabled()))) {
            const Rect r = rt->screenRect();
            // Nested masks intersect: a clip covering x 0 to 200 and a mask covering 150 to 250
            // leave 150 to 200.
            childClip = clipped ? clip.Intersect(r) : r;
            childClipped = true;
            maskHidesGraphic = mask && mask->enabled() && !mask->showMaskGraphic;
        }
        if (rt) {
            for (Graphic* g : go->GetComponents<Graphic>()) {
                if (!g->enabled()) continue;
                // A graphic hidden by its mask is still collected for raycasts, where only
                // raycastTarget decides.
                if (raycastOnly ? !g->raycastTarget : maskHidesGraphic) continue;
                // The object's own graphics take the clip from above; its own mask applies to the
                // children alone.
                out.push_back({g, clipped, {clip.x, clip.y, clip.width, clip.height}});
            }
        }
        for (Transform* c : t->children()) visit(c, childClipped, childClip);
    };
    for (Canvas* c : canvases) visit(c->transform(), false, {});
    return out;
}

std::vector<GameObject*> EventSystem::RaycastAll(Vector2 p) const {
    std::vector<GameObject*> hits;
    const auto items = CollectGraphics(true);
    // An object with several hit graphics appears once for each of them.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        RectTransform* rt = it->graphic->rectTransform();
        if (!rt || !rt->ContainsScreenPoint(p)) continue;
        // The part of a graphic that a mask cuts off cannot be hit.
        if (it->clipped && !Rect{it->clip[0], it->clip[1], it->clip[2], it->clip[3]}.Contains(p))
            continue;
        hits.push_back(it->graphic->gameObject());
    }
    return hits;
}

GameObject* EventSystem::Raycast(Vector2 p) const {
    auto hits = RaycastAll(p);
    return hits.empty() ? nullptr : hits.front();
}

bool EventSystem::IsPointerOverUI(int pointerId) const {
    auto it = m_pointers.find(pointerId);
    if (it == m_pointers.end()) return false;
    // A press that began on a handler keeps counting as over the UI after the pointer slides off
    // it.
    if (it->second.down && it->second.data.pointerPress) return true;
    return Raycast(it->second.position) != nullptr;
}

void EventSystem::BuildOverlay(OverlayList& out) const {
    UiMesh mesh;
    std::vector<UiMesh> more;
    auto append = [&out](const UiMesh& mesh, const DrawItem& item) {
        if (mesh.indices.empty()) return;
        // Mesh indices count from the mesh's own first vertex: with 4 vertices already in the
        // list, index 2 becomes 6.
        const uint32_t base = uint32_t(out.vertices.size());
        for (const UiVertex& v : mesh.vertices) out.vertices.push_back({v.position, v.uv, v.color});
        OverlayCommand* last = out.commands.empty() ? nullptr : &out.commands.back();
        // Only the latest command can be extended, as joining an earlier one would change the
        // paint order. Texture and clip must match, and the command's indices must end where the
        // new ones begin, since a command draws one unbroken range.
        const bool same =
            last && last->texture == mesh.texture && last->clip == item.clipped &&
            (!item.clipped || (last->clipX == item.clip[0] && last->clipY == item.clip[1] &&
                               last->clipW == item.clip[2] && last->clipH == item.clip[3])) &&
            last->firstIndex + last->indexCount == out.indices.size();
        if (!same) {
            OverlayCommand c;
            c.texture = mesh.texture;
            c.firstIndex = uint32_t(out.indices.size());
            c.clip = item.clipped;
            c.clipX = item.clip[0], c.clipY = item.clip[1], c.clipW = item.clip[2],
            c.clipH = item.clip[3];
            out.commands.push_back(c);
            // Taken after the push, which may move the commands in memory.
            last = &out.commands.back();
        }
        for (uint32_t i : mesh.indices) out.indices.push_back(base + i);
        last->indexCount += uint32_t(mesh.indices.size());
    };
    for (const DrawItem& item : CollectGraphics(false)) {
        // The mesh is reused from graphic to graphic, so leftover geometry or texture would be
        // drawn again with the next one.
        mesh.Clear();
        mesh.texture.reset();
        item.graphic->Populate(mesh);
        append(mesh, item);
        more.clear();
        item.graphic->PopulateMore(more);
        // Extra meshes follow the main one, so they paint over it under the same clip.
        for (const UiMesh& m : more) append(m, item);
    }
}

}  // namespace tf
