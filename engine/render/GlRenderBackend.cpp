/*
 * Draws a frame description with OpenGL or OpenGL ES and keeps GPU copies of the meshes and
 * textures it meets. Create builds the programs, shared buffers and shadow map; Draw then handles
 * the cameras in turn, running shadow map, clear or sky, opaque batches, blobs, blended batches
 * and particles, and puts the overlay on top at the end. Copies are made on first use, refreshed
 * when the source's version changes and swept once the source is gone. The passes share GL state,
 * so a pass that changes it either restores it or leaves that to Draw. The GL context must be
 * current throughout, destruction included.
 */
#include "engine/render/GlRenderBackend.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

namespace tf {
namespace {

// Enables float vertex attribute `index` of `count` components at `offset` bytes in each vertex
// of `stride` bytes (of the buffer bound to GL_ARRAY_BUFFER).
void FloatAttrib(GLuint index, GLint count, GLsizei stride, size_t offset) {
    glEnableVertexAttribArray(index);
    // The call stores the buffer bound at this moment in the bound vertex array, so both must be
    // bound beforehand; binding another buffer later does not change the attribute.
    glVertexAttribPointer(index, count, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offset));
}

// ---------------------------------------------------------------------------------------------
// Shaders, written once for GLSL 3.30 and GLSL ES 3.00 (only the header differs).

const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in vec4 aInstColor;
layout(location = 9) in vec4 aEmission;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec2 uTiling;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
out vec4 vLight;
void main() {
    vec4 w = aModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(aModel))) * aNormal;
    vUv = aUv * uTiling;
    vColor = aColor * aInstColor;
    vEmission = aEmission.rgb;
    vLight = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";

// Lit colour is the texture times the vertex and instance colours, times an ambient mix chosen by
// the normal's height plus the sun's share; emission is added after lighting and fog goes over
// both. Shadow averages nine depth comparisons around the point and treats points outside the map
// as lit. Its bias grows from 0.0008 when the surface faces the sun to 0.0028 at a grazing angle.
// uFog holds the start, the end and an on/off flag: with start 10 and end 30, a point 20 away is
// half fog.
const char* kMeshFs = R"(
uniform sampler2D uTex;
uniform highp sampler2DShadow uShadow;
uniform int uLit;
uniform float uShadowStrength;
uniform float uShadowTexel;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
uniform vec3 uFog;
uniform vec3 uFogColor;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
in vec4 vLight;
out vec4 fragColor;
float Shadow(float ndl) {
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float bias = 0.0008 + 0.002 * (1.0 - ndl);
    float s = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            s += texture(uShadow, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - bias));
    return s / 9.0;
}
void main() {
    vec4 base = texture(uTex, vUv) * vColor;
    vec3 col = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float ndl = max(dot(n, -uSunDir), 0.0);
        float sh = 1.0;
        if (uShadowStrength > 0.0 && ndl > 0.0) sh = mix(1.0, Shadow(ndl), uShadowStrength);
        vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
        col = base.rgb * (amb + uSunColor * ndl * sh);
    }
    col += vEmission;
    if (uFog.z > 0.5) {
        float f = clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
        col = mix(col, uFogColor, f);
    }
    fragColor = vec4(col, base.a);
}
)";

// Reads locations 0 and 4 just as the mesh shader does, so the vertex arrays set up by MeshFor
// serve the shadow pass as well.
const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * aModel * vec4(aPos, 1.0); }
)";

// The colour goes nowhere, since the shadow framebuffer has no colour buffer; the pass is run for
// its depth.
const char* kDepthFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Builds one triangle that covers the screen from the vertex number, without a vertex buffer:
// vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3). Depth is 1, the far plane, which
// still passes the GL_LEQUAL test against a freshly cleared depth buffer.
const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Turns the pixel back into a world direction through a point on the far plane, then blends from
// the horizon colour up or down. Exponents below one make the colour leave the horizon quickly: at
// dir.y = 0.25 the upper blend is already about 0.47.
const char* kSkyFs = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
in vec2 vNdc;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCamPos);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.55)) : mix(uHorizon, uGround, pow(-dir.y, 0.35));
    fragColor = vec4(c, 1.0);
}
)";

// Positions arrive in world space, so there is no model matrix here.
const char* kParticleVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() { vUv = aUv; vColor = aColor; gl_Position = uViewProj * vec4(aPos, 1.0); }
)";

const char* kParticleFs = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vUv * 2.0 - 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * smoothstep(1.0, 0.25, d));
}
)";

// Maps pixels with a top-left origin to clip space and flips Y: on a 1280 by 720 screen (0, 0)
// becomes (-1, 1) and (1280, 720) becomes (1, -1).
const char* kOverlayVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kOverlayFs = R"(
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

// A linked program with its uniform locations looked up once by name. A name the program does not
// use is cached as -1, which the glUniform calls ignore. The cache belongs to one link, so
// relinking under the same id would need it emptied.
struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;
    GLint operator[](const char* name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        GLint l = glGetUniformLocation(id, name);
        locations.emplace(name, l);
        return l;
    }
};

// Returns the shader, which the caller must delete, or 0 after writing the compiler's log to
// `error` when that is given.
GLuint Compile(GLenum type, const std::string& src, std::string* error) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles both stages with the same header and links them into `prog`. Shaders are released on
// all paths, but after a failed link the program id stays in `prog`, where Impl's destructor
// deletes it.
bool Link(Program& prog, const std::string& header, const char* vs, const char* fs,
          std::string* error) {
    GLuint v = Compile(GL_VERTEX_SHADER, header + vs, error);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, header + fs, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    prog.id = glCreateProgram();
    glAttachShader(prog.id, v);
    glAttachShader(prog.id, f);
    glLinkProgram(prog.id);
    // Deleting an attached shader merely marks it; GL frees it together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(prog.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(prog.id, sizeof log, nullptr, log);
        if (error) *error = std::string("shader link failed: ") + log;
        return false;
    }
    return true;
}

// The GPU copy of one mesh. The weak pointer lets the mesh die while its copy is cached, and
// `version` is the mesh's version at the last upload.
struct GpuMesh {
    std::weak_ptr<Mesh> source;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

// The GPU copy of one texture, tracked by the same weak pointer and version scheme as GpuMesh.
struct GpuTexture {
    std::weak_ptr<Texture> source;
    uint64_t version = 0;
    GLuint id = 0;
    bool releasedHere = false;  // the texture's CPU copy was dropped after this upload
};

// Sends red, green and blue to the program in use and drops alpha; `scale` carries the sun's
// intensity.
void Set3(GLint loc, const Color& c, float scale = 1) {
    glUniform3f(loc, c.r * scale, c.g * scale, c.b * scale);
}

}  // namespace

// Owns the GL objects and holds the passes that Draw strings together. A fresh Impl has only zero
// ids, so one that Create abandons halfway can still be destroyed.
struct GlRenderBackend::Impl {
    bool gles = false;
    Program mesh, depth, sky, particle, overlay;
    GLuint emptyVao = 0, instanceVbo = 0;
    GLuint particleVao = 0, particleVbo = 0;
    GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    // Both caches are keyed by raw address. An address can be reused after its object dies, so
    // MeshFor and TextureFor also compare the weak pointer before trusting an entry.
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    long frames = 0;
    bool releaseUploadedPixels = false;
    // Uploads made without pixels because the texture had already released them.
    long blankUploads = 0;
    int lastW = 0, lastH = 0;
    // Draw calls of the current frame, shadow pass included; Draw resets it.
    int draws = 0;

    // Pixels must be given back first, while the texture ids can still be read. Zero ids need no
    // check in the vertex array and buffer deletions, as GL ignores them.
    ~Impl() {
        GiveBackReleasedPixels();
        for (auto& [k, g] : meshes) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
        }
        for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
        for (Program* p : {&mesh, &depth, &sky, &particle, &overlay})
            if (p->id) glDeleteProgram(p->id);
        GLuint vaos[] = {emptyVao, particleVao, overlayVao};
        glDeleteVertexArrays(3, vaos);
        GLuint bufs[] = {instanceVbo, particleVbo, overlayVbo, overlayIbo};
        glDeleteBuffers(4, bufs);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        if (shadowTex) glDeleteTextures(1, &shadowTex);
    }

    // Textures that outlive this renderer get the pixels it kept for them back, read from
    // their GPU copies, so that another renderer (a later window, a test) can upload them again.
    void GiveBackReleasedPixels() {
        // The framebuffer is created when the first texture needs it, so a renderer that released
        // nothing creates none.
        GLuint fbo = 0;
        for (auto& [k, t] : textures) {
            // Locking keeps the texture alive during the readback. Textures released by another
            // renderer are skipped, because the copy held here was uploaded blank.
            const TexturePtr tex = t.source.lock();
            if (!t.releasedHere || !tex || !tex->pixelsReleased()) continue;
            if (!fbo) {
                glGenFramebuffers(1, &fbo);
                glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            }
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.id, 0);
            // A copy that cannot be attached for reading is passed over and its texture stays
            // released.
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) continue;
            std::vector<uint8_t> px(size_t(tex->width()) * size_t(tex->height()) * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            // Rows come back in the order they were uploaded in.
            glReadPixels(0, 0, tex->width(), tex->height(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            tex->RestorePixels(std::move(px));
        }
        if (fbo) {
            // Back to the default framebuffer before the temporary one goes.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &fbo);
        }
    }

    // Finds or refreshes the GPU copy of a mesh. An upload leaves no vertex array bound, so
    // callers bind the returned one afterwards. The reference stays valid when the map grows,
    // until Sweep erases the entry.
    GpuMesh& MeshFor(const MeshPtr& m) {
        GpuMesh& g = meshes[m.get()];
        // True for a new entry, and also when a different mesh now lives at a remembered address.
        const bool stale = g.source.expired() || g.source.lock() != m;
        // The GL names are made once and kept, so a changed mesh refills the same buffers.
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        if (stale || g.version != m->version()) {
            g.source = m;
            g.version = m->version();
            const size_t n = m->positions.size();
            // Twelve floats per vertex: position 3, normal 3, uv 2, colour 4. With 4-byte floats
            // that is a 48-byte stride, with the uv at byte 24 and the colour at byte 32.
            std::vector<float> v(n * 12);
            for (size_t i = 0; i < n; ++i) {
                float* d = &v[i * 12];
                const Vector3& p = m->positions[i];
                // Normals, uvs and colours may be shorter than the positions; the vertices beyond
                // their end get an upward normal, a zero uv and the default colour.
                const Vector3 nn = i < m->normals.size() ? m->normals[i] : Vector3(0, 1, 0);
                const Vector2 uv = i < m->uvs.size() ? m->uvs[i] : Vector2(0);
                const Color c = i < m->colors.size() ? m->colors[i] : Color{};
                d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = nn.x, d[4] = nn.y, d[5] = nn.z;
                d[6] = uv.x, d[7] = uv.y, d[8] = c.r, d[9] = c.g, d[10] = c.b, d[11] = c.a;
            }
            // From here until the unbind, attribute setup and the index buffer binding are
            // recorded in this vertex array.
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(),
                         GL_STATIC_DRAW);
            const GLsizei stride = 12 * sizeof(float);
            FloatAttrib(0, 3, stride, 0);
            FloatAttrib(1, 3, stride, 3 * sizeof(float));
            FloatAttrib(2, 2, stride, 6 * sizeof(float));
            FloatAttrib(3, 4, stride, 8 * sizeof(float));
            // The index buffer binding is part of the vertex array, so it has to be made while
            // that array is bound.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices.size() * sizeof(uint32_t)),
                         m->indices.data(), GL_STATIC_DRAW);
            // Per-instance attributes read the shared instance buffer.
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            const GLsizei istride = sizeof(InstanceData);
            // A mat4 attribute fills four locations, 4 to 7, one column of four floats each. The
            // offsets start at 0, so the matrix must stay the first member of InstanceData.
            for (int c = 0; c < 4; ++c) {
                FloatAttrib(GLuint(4 + c), 4, istride, size_t(c) * 4 * sizeof(float));
                // A divisor of 1 moves the attribute on once per instance instead of once per
                // vertex.
                glVertexAttribDivisor(GLuint(4 + c), 1);
            }
            FloatAttrib(8, 4, istride, offsetof(InstanceData, color));
            glVertexAttribDivisor(8, 1);
            FloatAttrib(9, 4, istride, offsetof(InstanceData, emission));
            glVertexAttribDivisor(9, 1);
            // Unbinding keeps a later index buffer binding from being recorded in this mesh's
            // array.
            glBindVertexArray(0);
            g.indexCount = GLsizei(m->indices.size());
        }
        return g;
    }

    // Returns the GL texture, uploading it first when it is new or changed; null gives the white
    // texture. An upload binds to the active texture unit, so the callers make unit 0 active
    // beforehand.
    GLuint TextureFor(const TexturePtr& t) {
        // Both branches are references, so no shared pointer is copied here.
        const TexturePtr& tex = t ? t : White();
        GpuTexture& g = textures[tex.get()];
        const bool stale = g.source.expired() || g.source.lock() != tex;
        if (!g.id) glGenTextures(1, &g.id);
        if (stale || g.version != tex->version()) {
            g.source = tex;
            g.version = tex->version();
            glBindTexture(GL_TEXTURE_2D, g.id);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // A released picture (uploaded before, by another backend) can only be drawn blank.
            const bool released = tex->pixelsReleased();
            if (released) ++blankUploads;
            // With a null pointer GL allocates the storage without filling it.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, released ? nullptr : tex->pixels().data());
            const bool nearest = tex->filter == TextureFilter::Nearest;
            // Mipmaps are built for smoothly filtered, repeating textures larger than one pixel
            // both ways; clamped and nearest-filtered ones use the base level alone.
            const bool mips = !nearest && tex->width() > 1 && tex->height() > 1 &&
                              tex->wrap == TextureWrap::Repeat;
            if (mips) glGenerateMipmap(GL_TEXTURE_2D);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                            nearest ? GL_NEAREST
                            : mips  ? GL_LINEAR_MIPMAP_LINEAR
                                    : GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
            const GLint wrap = tex->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            // The CPU copy may go when releasing is switched on, the texture is marked as drawn
            // only and this upload really had pixels. GL has copied the data by the time
            // glTexImage2D returns, so dropping it here is early enough.
            g.releasedHere = releaseUploadedPixels && tex->drawnOnly && !released;
            if (g.releasedHere) tex->ReleasePixels();
        }
        return g.id;
    }

    // The static holds a strong reference for the whole process, so the white texture never
    // expires in a cache. Returning a reference lets TextureFor bind to it directly.
    static const TexturePtr& White() {
        static const TexturePtr w = Texture::White();
        return w;
    }

    // Forgets GPU copies whose meshes and textures are gone.
    void Sweep() {
        // erase returns the next entry, so the iterator moves on by itself only when the entry is
        // kept.
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.source.expired()) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ibo);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Draws the instances of a batch in one call with whatever program is in use, which lets the
    // shadow and mesh passes share it. Batches without instances or mesh are skipped and not
    // counted.
    void DrawInstances(const DrawBatch& b) {
        if (b.instances.empty() || !b.mesh) return;
        // This has to come before the bindings below, because an upload changes both the array
        // buffer and the vertex array.
        GpuMesh& g = MeshFor(b.mesh);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // The mesh's attributes refer to the buffer, not to its contents, so refilling it here
        // feeds the new instances to any mesh. Replacing the whole store also leaves earlier draws
        // with the data they were given.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.instances.size() * sizeof(InstanceData)),
                     b.instances.data(), GL_STREAM_DRAW);
        glBindVertexArray(g.vao);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(b.instances.size()));
        ++draws;
    }

    // Fills the shadow map with the depth of the casters seen from the light. It leaves the
    // viewport at the map's size and culling off; Draw puts both back.
    void ShadowPass(const CameraPass& pass) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, kShadowMapSize, kShadowMapSize);
        // Depth clears obey the depth mask, so writing must be on before the clear.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        // With culling off, surfaces cast a shadow whichever way they face the light.
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth away from the light, more on steep surfaces, so that surfaces do
        // not shade themselves; the bias in the mesh shader adds to this.
        glPolygonOffset(2.0f, 4.0f);
        glUseProgram(depth.id);
        glUniformMatrix4fv(depth["uLightViewProj"], 1, GL_FALSE,
                           glm::value_ptr(pass.lightViewProjection));
        for (const DrawBatch& b : pass.shadowCasters) DrawInstances(b);
        glDisable(GL_POLYGON_OFFSET_FILL);
        // Colour clears and later draws obey this mask, so it has to be back on before the camera
        // clears.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Draws the batches from `first` up to but not including `last`. The frame and camera uniforms
    // are set on each call, so the calls do not depend on one another. An empty range, even with
    // null pointers, draws nothing.
    void MeshPass(const FrameData& f, const CameraPass& pass, const DrawBatch* first,
                  const DrawBatch* last) {
        const bool shadows = !pass.shadowCasters.empty();
        glUseProgram(mesh.id);
        const Matrix4 vp = pass.projection * pass.view;
        glUniformMatrix4fv(mesh["uViewProj"], 1, GL_FALSE, glm::value_ptr(vp));
        glUniformMatrix4fv(mesh["uLightViewProj"], 1, GL_FALSE,
                           glm::value_ptr(pass.lightViewProjection));
        glUniform3f(mesh["uCamPos"], pass.position.x, pass.position.y, pass.position.z);
        // Without a sun the direction is a placeholder and the colour is black, which leaves
        // ambient light and emission.
        const Vector3 d = f.sun.present ? f.sun.direction : Vector3(0, -1, 0);
        glUniform3f(mesh["uSunDir"], d.x, d.y, d.z);
        Set3(mesh["uSunColor"], f.sun.present ? f.sun.color : Color{0, 0, 0, 1}, f.sun.intensity);
        Set3(mesh["uAmbSky"], f.settings.ambientSky);
        Set3(mesh["uAmbGround"], f.settings.ambientGround);
        glUniform3f(mesh["uFog"], f.settings.fogStart, f.settings.fogEnd,
                    f.settings.fog ? 1.0f : 0.0f);
        Set3(mesh["uFogColor"], f.settings.fogColor);
        // Samplers take texture unit numbers: the batch's picture is on unit 0 and the shadow map
        // on unit 1.
        glUniform1i(mesh["uTex"], 0);
        glUniform1i(mesh["uShadow"], 1);
        glUniform1f(mesh["uShadowTexel"], 1.0f / float(kShadowMapSize));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        // Unit 0 must be active again before the loop, since TextureFor and the bind after it act
        // on the active unit.
        glActiveTexture(GL_TEXTURE0);
        for (const DrawBatch* it = first; it != last; ++it) {
            const DrawBatch& b = *it;
            if (b.blend == BlendMode::Opaque) {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            } else {
                // Blended batches are still tested against depth but do not write it, so they do
                // not hide what is drawn behind them later.
                glEnable(GL_BLEND);
                glDepthMask(GL_FALSE);
                // Additive adds the source colour weighted by its alpha. The other case mixes the
                // colours by alpha and uses separate factors for the alpha channel: source 0.5
                // over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
                if (b.blend == BlendMode::Additive)
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                else
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                        GL_ONE_MINUS_SRC_ALPHA);
            }
            glUniform1i(mesh["uLit"], b.lit ? 1 : 0);
            // Strength 0 makes the shader skip the nine shadow lookups; it is also what keeps a
            // camera without casters from reading a map left by an earlier one.
            glUniform1f(mesh["uShadowStrength"],
                        shadows && b.receiveShadows ? f.sun.shadowStrength : 0.0f);
            glUniform2f(mesh["uTiling"], b.tiling.x, b.tiling.y);
            glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
            DrawInstances(b);
        }
        // The next depth clear needs writing on, whatever the last batch was.
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Draws ready-made world-space triangles, three vertices each, in one call; six vertices make
    // one square. The vertices are drawn in the order given.
    void Particles(const CameraPass& pass, const std::vector<ParticleVertex>& v, bool additive) {
        if (v.empty()) return;
        glUseProgram(particle.id);
        const Matrix4 vp = pass.projection * pass.view;
        glUniformMatrix4fv(particle["uViewProj"], 1, GL_FALSE, glm::value_ptr(vp));
        glEnable(GL_BLEND);
        // Particles are hidden by solid objects but write no depth, so they do not cut holes in
        // each other.
        glDepthMask(GL_FALSE);
        // Culling is off so that a particle shows whichever way its triangles wind.
        glDisable(GL_CULL_FACE);
        if (additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(particleVao);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(ParticleVertex)), v.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
        ++draws;
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // Draws the flat layer over the finished picture. The commands share one vertex and one index
    // buffer, uploaded once, and each draws its own range with its own texture and clip box, later
    // ones on top.
    void Overlay(const FrameData& f) {
        const OverlayList& o = f.overlay;
        if (o.commands.empty()) return;
        glUseProgram(overlay.id);
        glUniform2f(overlay["uScreen"], float(f.width), float(f.height));
        glUniform1i(overlay["uTex"], 0);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(o.vertices.size() * sizeof(OverlayVertex)),
                     o.vertices.data(), GL_STREAM_DRAW);
        // Recorded in the overlay's vertex array, so that array must already be bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(o.indices.size() * sizeof(uint32_t)),
                     o.indices.data(), GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        for (const OverlayCommand& c : o.commands) {
            if (c.indexCount == 0) continue;
            if (c.clip) {
                // In a 720-pixel-high frame, a clip at y 100 and 50 high starts at 720 - 100 - 50
                // = 570 from the bottom. Sizes are held at zero or above because glScissor rejects
                // negative ones.
                glEnable(GL_SCISSOR_TEST);
                // Scissor boxes count from the bottom-left.
                glScissor(GLint(c.clipX), GLint(float(f.height) - c.clipY - c.clipH),
                          GLsizei(std::max(0.0f, c.clipW)), GLsizei(std::max(0.0f, c.clipH)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glBindTexture(GL_TEXTURE_2D, TextureFor(c.texture));
            // With an index buffer bound, the last argument is a byte offset: a first index of 6
            // starts at byte 24.
            glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(size_t(c.firstIndex) * sizeof(uint32_t)));
            ++draws;
        }
        // Clears obey the scissor box, so one left on would confine the next frame's clear to it.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
};

GlRenderBackend::GlRenderBackend() : m(std::make_unique<Impl>()) {}
// Defined here because deleting Impl needs its full definition.
GlRenderBackend::~GlRenderBackend() = default;

// Returns null on failure with the reason in `error`; the half-built backend is then destroyed,
// which frees what was already made.
std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(bool gles, std::string* error) {
    std::unique_ptr<GlRenderBackend> b(new GlRenderBackend());
    Impl& m = *b->m;
    m.gles = gles;
    // The #version line must come before all other code, so the header is put in front of the
    // shader text. The ES variant also sets default precisions, as ES has none for floats in
    // fragment shaders.
    const std::string header =
        gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
             : "#version 330 core\n";
    // Linking stops at the first failure, so `error` describes that one.
    if (!Link(m.mesh, header, kMeshVs, kMeshFs, error) ||
        !Link(m.depth, header, kDepthVs, kDepthFs, error) ||
        !Link(m.sky, header, kSkyVs, kSkyFs, error) ||
        !Link(m.particle, header, kParticleVs, kParticleFs, error) ||
        !Link(m.overlay, header, kOverlayVs, kOverlayFs, error))
        return nullptr;
    // The core profile refuses to draw without a vertex array bound, so the sky triangle uses this
    // empty one.
    glGenVertexArrays(1, &m.emptyVao);
    // MeshFor points its instance attributes at this buffer, so it must exist before the first
    // mesh is uploaded.
    glGenBuffers(1, &m.instanceVbo);

    glGenVertexArrays(1, &m.particleVao);
    glGenBuffers(1, &m.particleVbo);
    // The layout is recorded once; Particles then only refills the buffer.
    glBindVertexArray(m.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.particleVbo);
    const GLsizei ps = sizeof(ParticleVertex);
    FloatAttrib(0, 3, ps, offsetof(ParticleVertex, position));
    FloatAttrib(2, 2, ps, offsetof(ParticleVertex, uv));
    FloatAttrib(3, 4, ps, offsetof(ParticleVertex, color));

    glGenVertexArrays(1, &m.overlayVao);
    glGenBuffers(1, &m.overlayVbo);
    glGenBuffers(1, &m.overlayIbo);
    glBindVertexArray(m.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.overlayVbo);
    // Stored in the overlay's vertex array along with the attribute layout.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.overlayIbo);
    const GLsizei os = sizeof(OverlayVertex);
    FloatAttrib(0, 2, os, offsetof(OverlayVertex, position));
    FloatAttrib(2, 2, os, offsetof(OverlayVertex, uv));
    FloatAttrib(3, 4, os, offsetof(OverlayVertex, color));
    glBindVertexArray(0);

    glGenTextures(1, &m.shadowTex);
    glBindTexture(GL_TEXTURE_2D, m.shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Together with the compare mode below, linear filtering blends the results of neighbouring
    // depth comparisons, which softens shadow edges further.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Needed by the shader's sampler2DShadow: a lookup returns the outcome of a comparison instead
    // of the depth. With GL_LEQUAL it is 1, lit, when the point is no farther from the light than
    // the stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &m.shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m.shadowTex, 0);
    // The framebuffer has depth alone, so drawing to and reading from colour are both turned off.
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "shadow map framebuffer incomplete";
        return nullptr;
    }
    return b;
}

// Draws the whole frame and returns the number of draw calls. The fixed state is set anew each
// time, so changes made between frames do not carry over. The picture goes to the framebuffer
// bound on entry, or to the default one once a shadow pass has run.
int GlRenderBackend::Draw(const FrameData& f) {
    Impl& m = *this->m;
    m.draws = 0;
    m.lastW = f.width;
    m.lastH = f.height;
    glEnable(GL_DEPTH_TEST);
    // Equality must pass, as the sky is drawn at exactly the cleared depth of 1.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Front faces wind clockwise on screen (left-handed world, see Mesh.h).
    glFrontFace(GL_CW);
    glViewport(0, 0, f.width, f.height);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (const CameraPass& pass : f.cameras) {
        // All cameras share one shadow map, so it is filled right before the camera that uses it
        // and overwritten by the next one with casters.
        if (!pass.shadowCasters.empty()) {
            m.ShadowPass(pass);
            glViewport(0, 0, f.width, f.height);
            glEnable(GL_CULL_FACE);
        }
        // The numbers match the order of CameraClear. 1 fills with the background colour, 0 clears
        // depth and then paints the sky, and 2 clears depth alone, so the earlier cameras' picture
        // stays underneath.
        if (pass.clear == 1) {
            glClearColor(pass.background.r, pass.background.g, pass.background.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        if (pass.clear == 0) {
            glUseProgram(m.sky.id);
            const Matrix4 inv = glm::inverse(pass.projection * pass.view);
            glUniformMatrix4fv(m.sky["uInvViewProj"], 1, GL_FALSE, glm::value_ptr(inv));
            glUniform3f(m.sky["uCamPos"], pass.position.x, pass.position.y, pass.position.z);
            Set3(m.sky["uTop"], pass.skyTop);
            Set3(m.sky["uHorizon"], pass.skyHorizon);
            Set3(m.sky["uGround"], pass.skyGround);
            // Without depth writes the sky stays behind everything drawn after it.
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glBindVertexArray(m.emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++m.draws;
            glEnable(GL_CULL_FACE);
            glDepthMask(GL_TRUE);
        }
        // Opaque batches come first in `batches`; blob shadows sit between them and the blended.
        const DrawBatch* b = pass.batches.data();
        const DrawBatch* e = b + pass.batches.size();
        // Finds the first batch that is not opaque: for opaque, opaque, alpha the split is at
        // index 2, giving ranges of two and one.
        const DrawBatch* split = b;
        while (split != e && split->blend == BlendMode::Opaque) ++split;
        m.MeshPass(f, pass, b, split);
        m.MeshPass(f, pass, pass.blobs.data(), pass.blobs.data() + pass.blobs.size());
        m.MeshPass(f, pass, split, e);
        m.Particles(pass, pass.alphaParticles, false);
        m.Particles(pass, pass.additiveParticles, true);
    }
    // Comes once, after all cameras, so that it covers them.
    m.Overlay(f);
    glBindVertexArray(0);
    // Walking both caches each frame would be wasteful; every 120th frame is about two seconds at
    // 60 frames per second.
    if (++m.frames % 120 == 0) m.Sweep();
    return m.draws;
}

// Takes effect at later uploads; textures already on the GPU keep their CPU copies until they are
// uploaded again.
void GlRenderBackend::SetReleaseUploadedPixels(bool on) {
    m->releaseUploadedPixels = on;
}

long GlRenderBackend::blankUploads() const {
    return m->blankUploads;
}

// Copies the last drawn frame as RGBA, top row first. Returns false before a frame with a positive
// size was drawn, or when GL reports an error. It reads whatever framebuffer is bound, so call it
// after Draw and before the window swaps its buffers.
bool GlRenderBackend::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    if (m->lastW <= 0 || m->lastH <= 0) return false;
    width = m->lastW;
    height = m->lastH;
    std::vector<uint8_t> raw(size_t(width) * size_t(height) * 4);
    // Empties the queue of older errors so that the check at the end speaks for this read alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL rows start at the bottom.
    rgba.resize(raw.size());
    // Row y is taken from row height - 1 - y: at 720 rows, row 0 comes from row 719.
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[size_t(height - 1 - y) * row], row, &rgba[size_t(y) * row]);
    // The picture is of the screen: blending may leave alpha below one, which a PNG viewer would
    // show as holes.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
}

std::string GlRenderBackend::description() const {
    // glGetString returns null on an error, which shows as "?".
    const GLubyte* v = glGetString(GL_VERSION);
    const GLubyte* r = glGetString(GL_RENDERER);
    return std::string("OpenGL ") + (v ? reinterpret_cast<const char*>(v) : "?") + ", " +
           (r ? reinterpret_cast<const char*>(r) : "?");
}

}  // namespace tf
