/*
 * Picks and replaces the texture of the current look; the index is checked again on reading
 * because the public texture list can shrink after a look was selected.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"

namespace tf {

bool Material::SetTextureIndex(int index) {
    if (index < 0 || index >= int(textures.size())) {
        Log::Warning("material '", name, "': texture index ", index, " out of range (",
                     textures.size(), " textures)");
        return false;
    }
    m_textureIndex = index;
    return true;
}

TexturePtr Material::mainTexture() const {
    if (m_textureIndex < 0 || m_textureIndex >= int(textures.size())) return nullptr;
    return textures[size_t(m_textureIndex)];
}

void Material::SetMainTexture(TexturePtr texture) {
    // New slots in between stay null: with an empty list and index 0 this makes one slot.
    if (m_textureIndex >= int(textures.size())) textures.resize(size_t(m_textureIndex) + 1);
    textures[size_t(m_textureIndex)] = std::move(texture);
}

std::shared_ptr<Material> Material::Create(const Color& c, bool lit) {
    return std::make_shared<Material>(c, lit);
}

}  // namespace tf
