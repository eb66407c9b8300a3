// A developer overlay listing the ad sandbox's latest requests and events, newest at the bottom.
// Shown from the start when asked for, toggled with the back-quote key.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace tf {

class Text;

class AdInspectorOverlay final : public WorldSystem {
public:
    static constexpr int kToggleKey = '`';
    static constexpr int kLines = 18;

    explicit AdInspectorOverlay(bool visible) : m_visible(visible) {}
    static AdInspectorOverlay& Install(World& world, bool visible);

    bool visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    // The text shown (empty while hidden).
    std::string shownText() const;

    void OnAfterUpdate(World& world, float dt) override;

private:
    bool m_visible = false;
    Ref<GameObject> m_root;
    Ref<Text> m_text;
};

}  // namespace tf
