// Shared pieces of the animation tests: an event receiver that records what it hears with the
// frame it heard it in, a colour target, and helpers to build assets from inline JSON.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimAssets.h"
#include "engine/anim/ColorTarget.h"
#include "engine/core/Methods.h"
#include "engine/core/World.h"

namespace animtest {

// The frame number lets a test check when an event fired as well as what fired, and the defaulted
// comparison lets it match a whole list at once.
struct Heard {
    std::string what;
    long frame;
    bool operator==(const Heard&) const = default;
};
// GoogleTest prints mismatched lists through this, for example as Hit@3.
inline std::ostream& operator<<(std::ostream& o, const Heard& h) {
    return o << h.what << "@" << h.frame;
}

class Receiver : public tf::Behaviour {
    TF_COMPONENT(Receiver)
public:
    // Static, so all Receivers write to one list. The methods use it unchecked, so a test must
    // point it at a live vector before any step that can fire an event.
    static inline std::vector<Heard>* sink = nullptr;
    void Hit() { sink->push_back({"Hit", tf::Time::frameCount()}); }
    void OnAttack(int x) {
        sink->push_back({"OnAttack " + std::to_string(x), tf::Time::frameCount()});
    }
    void Say(std::string s) { sink->push_back({"Say " + s, tf::Time::frameCount()}); }
    // These strings are what a clip's "function" field refers to, so this has to run before such
    // an event fires.
    static void BindAll() {
        tf::MethodRegistry::Bind<Receiver>("Hit", &Receiver::Hit);
        tf::MethodRegistry::Bind<Receiver>("OnAttack", &Receiver::OnAttack);
        tf::MethodRegistry::Bind<Receiver>("Say", &Receiver::Say);
    }
};

class Tint : public tf::Component, public tf::ColorTarget {
    TF_COMPONENT(Tint)
public:
    tf::Color color;
    void SetAnimatedColor(const tf::Color& c) override { color = c; }
    tf::Color GetAnimatedColor() const override { return color; }
};

// A parse failure is recorded with the parser's message but does not stop the test, so the caller
// then gets a null pointer.
inline std::shared_ptr<tf::AnimationClip> Clip(const std::string& json) {
    std::string error;
    auto c = tf::ParseAnimationClip(json, "test.clip.json", &error);
    EXPECT_TRUE(c) << error;
    return c;
}

inline std::shared_ptr<tf::AnimatorController> Controller(const std::string& json) {
    std::string error;
    auto c = tf::ParseAnimatorController(json, "test.controller.json", &error);
    EXPECT_TRUE(c) << error;
    return c;
}

}  // namespace animtest
