// The loading screen: shows one random tip, fills its bar as a timer and loads the next scene in
// the background, letting it replace this scene only once the bar is full. At the default speed
// the bar takes 9 s of game time however fast the load is.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tf {
class TypeInfo;
}  // namespace tf

namespace game {

class Loading : public tf::Behaviour {
    TF_COMPONENT(Loading)
public:
    std::shared_ptr<tf::AsyncOperation> async;  // the background load, once started
    std::string sceneName = "MainScene";
    tf::Ref<tf::Image> imgLoadingFill;
    float fillSpeed = 0.1f;  // fill per second of game time
    std::vector<tf::Ref<tf::Text>> Tips;
    int x = 0;  // the tip shown

    void Start() override;
    void Update() override;

    // The bar is full and the new scene may replace this one when loaded.
    bool released() const { return m_release; }
    float fill() const { return m_fill; }

    static void Reflect(tf::TypeInfo& t);

private:
    tf::Routine StartLoading();
    void SetFill(float f);

    float m_fill = 0;
    bool m_release = false;
};

}  // namespace game
