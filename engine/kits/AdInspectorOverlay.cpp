/*
 * Shows the tail of the sandbox's log as text over the left half of the screen. After each update
 * it reads the toggle key, then either deactivates its canvas or refills the label from the
 * entries AdSandbox has recorded. The canvas is built on the first visible frame and reused from
 * then on, so hiding only switches it off.
 */
#include "engine/kits/AdInspectorOverlay.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/kits/AdSandbox.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tf {

// `visible` counts only when the overlay is created here; one already in the world keeps its
// current state.
AdInspectorOverlay& AdInspectorOverlay::Install(World& world, bool visible) {
    if (auto* o = world.GetSystem<AdInspectorOverlay>()) return *o;
    return world.AddSystem<AdInspectorOverlay>(visible);
}

std::string AdInspectorOverlay::shownText() const {
    const Text* t = m_text.get();
    return m_visible && t ? t->text : std::string();
}

void AdInspectorOverlay::OnAfterUpdate(World& world, float) {
    // Read before the visibility test, so the key also works while the overlay is hidden.
    if (Input::GetKeyDown(kToggleKey)) m_visible = !m_visible;
    if (!m_visible) {
        if (GameObject* g = m_root.get()) g->SetActive(false);
        return;
    }
    if (!m_root) {
        GameObject* root = GameObject::Create("AdInspector");
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>()->sortingOrder = 1000;  // over the test ads too
        DontDestroyOnLoad(root);
        GameObject* panel = GameObject::Create("Panel");
        panel->transform()->SetParent(root->transform(), false);
        auto* rt = panel->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {0.5f, 1};
        rt->pivot = {0, 0.5f};
        rt->sizeDelta = {0, 0};
        auto* shade = panel->AddComponent<Image>();
        shade->color = {0, 0, 0, 0.6f};
        shade->raycastTarget = false;  // the game below stays playable
        GameObject* label = GameObject::Create("Lines");
        label->transform()->SetParent(panel->transform(), false);
        label->AddComponent<RectTransform>()->StretchToParent();
        auto* t = label->AddComponent<Text>();
        t->fontSize = 24;
        t->alignment = TextAnchor::LowerLeft;
        m_root = root;
        m_text = t;
    }
    m_root->SetActive(true);
    std::string lines = "Ad inspector (`)\n";
    // Find rather than Of, so opening the overlay doesn't install a sandbox.
    if (AdSandbox* sandbox = AdSandbox::Find(world)) {
        const auto& entries = sandbox->inspector();
        // With 50 entries and 18 lines this starts at 32 and shows 32 to 49. The comparison keeps
        // the unsigned subtraction from wrapping when there are fewer entries than lines.
        const size_t from = entries.size() > size_t(kLines) ? entries.size() - kLines : 0;
        for (size_t i = from; i < entries.size(); ++i) lines += entries[i].Line() + "\n";
    } else {
        lines += "no ad requests yet\n";
    }
    if (Text* t = m_text.get()) t->text = lines;
}

}  // namespace tf
