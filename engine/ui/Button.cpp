/*
 * Pointer events set the hover and press flags, and each such change ends in UpdateTint(), which
 * sends the resulting colour to the graphic. Pointer clicks and clicks from code share Press(), so
 * both obey the same check.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"

namespace tf {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled();
}

Color Selectable::currentTint() const {
    // The order is the priority: a pressed and hovered control shows the pressed colour.
    if (!interactable) return colors.disabled;
    if (m_pressed) return colors.pressed;
    if (m_hovered) return colors.highlighted;
    return colors.normal;
}

void Selectable::UpdateTint() {
    Graphic* g = targetGraphic ? targetGraphic.get() : GetComponent<Graphic>();
    if (g) g->SetTint(currentTint());
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    m_pressed = true;
    UpdateTint();
}
void Selectable::OnPointerUp(PointerEventData&) {
    m_pressed = false;
    UpdateTint();
}
void Selectable::OnPointerEnter(PointerEventData&) {
    m_hovered = true;
    UpdateTint();
}
void Selectable::OnPointerExit(PointerEventData&) {
    m_hovered = false;
    UpdateTint();
}
void Selectable::OnDisable() {
    // Cleared here so that a control disabled while held does not come back looking pressed.
    m_pressed = m_hovered = false;
    UpdateTint();
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    clickSound.Raise(this);
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

}  // namespace tf
