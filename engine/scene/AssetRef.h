// Fields naming assets (materials, textures, audio clips, sprites, animator controllers...) by
// name. Each asset kind is pluggable: the module that owns it registers a loader, and scene data
// only ever holds the name. An asset class declares its kind as `static constexpr const char*
// kAssetKind = "material";`.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tf {

template <class T>
const char* AssetKindOf() {
    return T::kAssetKind;
}

class AssetRegistry {
public:
    // Loads the named asset on the main thread; on failure returns null and sets `error`.
    using Loader =
        std::function<std::shared_ptr<void>(const std::string& name, std::string& error)>;
    // Optional quick test used by validation, possibly off the main thread: must be thread-safe.
    using Exists = std::function<bool(const std::string& name)>;

    static void RegisterKind(const std::string& kind, Loader load, Exists exists = {});
    template <class T>
    static void RegisterKind(
        std::function<std::shared_ptr<T>(const std::string&, std::string&)> load,
        Exists exists = {}) {
        RegisterKind(
            AssetKindOf<T>(),
            [load = std::move(load)](const std::string& n, std::string& e) {
                return std::shared_ptr<void>(load(n, e));
            },
            std::move(exists));
    }
    static void UnregisterKind(const std::string& kind);
    static bool HasKind(const std::string& kind);
    // True when the kind has no Exists test (the loader decides later) or the test passes.
    static bool MayExist(const std::string& kind, const std::string& name);
    static std::shared_ptr<void> Load(const std::string& kind, const std::string& name,
                                      std::string& error);
};

template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::string name, std::shared_ptr<T> asset)
        : m_name(std::move(name)), m_asset(std::move(asset)) {}

    const std::string& name() const { return m_name; }
    T* get() const { return m_asset.get(); }
    const std::shared_ptr<T>& shared() const { return m_asset; }
    T* operator->() const { return m_asset.get(); }
    explicit operator bool() const { return m_asset != nullptr; }

    void Set(std::string name, std::shared_ptr<void> asset) {
        m_name = std::move(name);
        m_asset = std::static_pointer_cast<T>(std::move(asset));
    }

private:
    std::string m_name;
    std::shared_ptr<T> m_asset;
};

}  // namespace tf
