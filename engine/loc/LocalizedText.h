// A text shown in the current language: holds a term and writes its translation (or the term
// itself when there is none) into the TextTarget component on the same object.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace tf {

class TypeInfo;

class LocalizedText : public Behaviour {
    TF_COMPONENT(LocalizedText)
public:
    static void Reflect(TypeInfo& t);
    std::string term;

    void SetTerm(const std::string& newTerm);
    // Writes the current translation into the sibling text; nothing when there is none.
    void Refresh();
    const std::string& shownText() const { return m_shown; }

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    LocalizedText() = default;
    LocalizedText(const LocalizedText& o) : Behaviour(o), term(o.term) {}
    // Its copy assignment keeps run-time state: recycled copies are not made of it.
    bool Recyclable() const override { return false; }
    LocalizedText& operator=(const LocalizedText& o) {
        Behaviour::operator=(o);
        term = o.term;
        return *this;
    }

private:
    std::string m_shown;
    bool m_written = false;     // a translation has reached a text component,
    std::string m_writtenTerm;  // of this term
};

}  // namespace tf
