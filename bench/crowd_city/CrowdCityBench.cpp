// crowd-city: the fixed city-crowd workload (agents re-pathing towards a moving player, ground
// rays, projectile sweeps, trigger volumes), run headless through the real frame loop and the
// real physics step. Prints one `RESULT {json}` line. `--check` prints the spawn check values.
//
// With more than one thread (`--threads`, all usable processors by default) the manager runs the
// per-agent and per-projectile queries of each phase (path requests, movement sweeps, ground
// rays, projectile sweeps) on a thread pool and then applies their results on the main thread in
// agent and projectile order, so everything it counts is what the single-thread run counts.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/crowd_city/CityRandom.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ThreadPool.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshQuery.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"

using namespace tf;

namespace {

// Builds a block city, fills it with agents, trigger spheres and projectiles, steps the world for
// a fixed number of frames and reports frame times, phase times and event counts. One Bench object
// holds all the state, and the behaviours reach it through a global pointer. In each frame the
// player moves first, then agents path, move and cast ground rays, then projectiles step, and the
// frame counter advances last. Only frames between the warm-up and the end of the measured window
// add to the counters and times.
constexpr int kWorldLayer = 8, kAgentLayer = 9, kTriggerLayer = 10;
constexpr float kDt = 1.0f / 60.0f;
// Below these counts a pass stays on the main thread: it is a few hundred microseconds of work at
// most, and one worker held up by the machine costs more than the others save.
constexpr int kMinParallelAgents = 256, kMinParallelProjectiles = 128;

// The grain that keeps a pass of `count` items below `least` in one chunk (on the caller).
int Grain(int count, int least, int grain) {
    // A grain as large as the count gives a single chunk: 100 agents against a least of 256 get a
    // grain of 100, while 1000 agents keep the 32 passed in. The lower bound of 1 covers an empty
    // list, whose count would give a grain of 0.
    return count < least ? std::max(count, 1) : grain;
}

// The steady clock never jumps back, so differences between two calls are valid durations; the
// absolute value means nothing.
double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Options {
    int n = 100;
    bool teleport = false;
    bool objects = false;
    int frames = 600;
    int warmup = 60;
    int threads = 0;  // 0: every processor the process may use
    bool check = false;
};

struct Counters {
    long path_requests = 0, path_points = 0, empty_paths = 0, moves = 0, ground_hits = 0,
         proj_hits = 0, proj_expired = 0, trigger_enter = 0, trigger_exit = 0;
};

// Per-agent state, kept in a vector whose index is the agent's identity: it picks the re-path
// frame and is what a projectile stores as its shooter.
struct Agent {
    GameObject* go = nullptr;
    CharacterController* cc = nullptr;
    std::vector<Vector3> path;
    // Index of the first corner not yet reached; equal to path.size() once the path is used up,
    // which leaves the agent standing until its next path.
    size_t next = 0;
    // Results of the parallel phases, applied in agent order.
    bool moving = false;
    Vector3 target{0};
    CharacterMove move;
    bool planned = false;
    bool grounded = false;
};

// A projectile has no collider. Its pos is the true position, and the object's transform is only
// written from it, so physics meets it solely through its own sweep.
struct Projectile {
    GameObject* go = nullptr;
    Vector3 pos{0}, dir{1, 0, 0};
    float age = 0;
    int shooter = 0;
    bool hit = false;  // the sweep of this frame hit something (parallel phases)
};

// What one pool thread queries with.
struct alignas(64) ThreadScratch {
    explicit ThreadScratch(std::shared_ptr<const NavMeshData> mesh) : query(std::move(mesh)) {}
    NavMeshQuery query;
    NavMeshPath path;
};

// Everything the workload shares between the manager (or the per-object behaviours).
struct Bench {
    Options opt;
    PhysicsWorld* physics = nullptr;
    std::shared_ptr<NavMeshData> nav;
    std::vector<Agent> agents;
    std::vector<Projectile> projectiles;
    // A stream separate from the one that places agents and triggers. It is drawn once per spawn,
    // so the order of spawns decides who shoots.
    crowd::Lcg projRng{777};
    long frame = 0;  // f, warm-up included
    Vector3 player{0};
    bool measuring = false;
    Counters counters;
    std::vector<double> stamps;
    // Sums in milliseconds over the measured frames; main divides them by the frame count.
    double scriptMs = 0, pathMs = 0, moveMs = 0, rayMs = 0, projMs = 0, agentsMs = 0;
    NavMeshPath scratch;
    std::unique_ptr<ThreadPool> pool;  // null: the single-thread run
    std::vector<ThreadScratch> threadScratch;
    bool planFailed = false;

    bool Measured() const { return frame >= opt.warmup && frame < opt.warmup + opt.frames; }
    // Trigger messages come from the physics step, which runs after the frame counter has
    // advanced: they belong to the frame before it.
    bool MeasuredStep() const {
        return frame - 1 >= opt.warmup && frame - 1 < opt.warmup + opt.frames;
    }

    // The player circles at radius 100 by 0.1 radians per simulated second. The angle comes from
    // the frame number, not the clock, so runs repeat: frame 0 gives (100, 0, 0) and frame 600, at
    // 1 radian, about (54, 0, 84.1).
    void UpdatePlayer() {
        const double a = 0.1 * double(frame) / 60.0;
        player = Vector3(float(100 * std::cos(a)), 0, float(100 * std::sin(a)));
    }

    // Serial path request. It goes through the one shared scratch path, so it must stay on the
    // main thread; the pool uses ThreadScratch instead. The height is set to 0, the level of the
    // ground's top.
    void Repath(int i) {
        Agent& a = agents[size_t(i)];
        const Vector3 p = a.go->transform()->position();
        nav->CalculatePath(Vector3(p.x, 0, p.z), player, navareas::kAllAreas, scratch);
        a.path.assign(scratch.corners.begin(), scratch.corners.end());
        a.next = 0;
        CountPath(a);
    }

    // Split from Repath so that the pool run can count afterwards on the main thread, because the
    // counters are plain longs without locking.
    void CountPath(const Agent& a) {
        if (Measured()) {
            ++counters.path_requests;
            counters.path_points += long(a.path.size());
            if (a.path.empty()) ++counters.empty_paths;
        }
    }

    // Follows the path by one frame's step budget: the target point; false when it is where the
    // agent stands.
    bool Follow(Agent& a, Vector3& targetOut) {
        const Vector3 cur = a.go->transform()->position();
        Vector3 target = cur;
        // A frame's step is 0.1 units and may turn corners: with the next corner 0.04 away, the
        // target goes to that corner and the other 0.06 are spent along the following leg. A
        // corner right under the agent has distance 0 and costs nothing.
        float budget = 6.0f / 60.0f;
        while (budget > 0 && a.next < a.path.size()) {
            const Vector3& pt = a.path[a.next];
            const float dx = pt.x - target.x, dz = pt.z - target.z;
            const float d = std::sqrt(dx * dx + dz * dz);
            if (d <= budget) {
                target.x = pt.x;
                target.z = pt.z;
                budget -= d;
                ++a.next;
            } else {
                // Here d is greater than a positive budget, so the division cannot be by zero.
                target.x += dx / d * budget;
                target.z += dz / d * budget;
                budget = 0;
            }
        }
        // Corner heights are ignored and the agent's own height is kept, so path following is
        // purely horizontal.
        targetOut = Vector3(target.x, cur.y, target.z);
        return glm::length(Vector3(target.x - cur.x, 0, target.z - cur.z)) > 1e-6f;
    }

    // Follow advances the agent's corner index, so this may run only once per agent and frame. A
    // move is counted when it is requested, without looking at how far the controller got.
    void FollowAndMove(int i) {
        Agent& a = agents[size_t(i)];
        Vector3 target;
        if (!Follow(a, target)) return;
        Transform* t = a.go->transform();
        if (opt.teleport)
            t->SetPosition(target);
        else
            a.cc->Move(target - t->position());
        if (Measured()) ++counters.moves;
    }

    // The start height is fixed at 1.1 whatever the agent's own height, so only x and z matter.
    // The ray reaches down to -1.9 and meets the ground's top at 0. The mask leaves out agents and
    // trigger volumes.
    bool CastGroundRay(const Vector3& p) const {
        RaycastHit hit;
        return physics->Raycast(Vector3(p.x, 1.1f, p.z), Vector3(0, -1, 0), hit, 3.0f,
                                1 << kWorldLayer, QueryTriggerInteraction::Ignore);
    }

    void GroundRay(int i) {
        if (CastGroundRay(agents[size_t(i)].go->transform()->position()) && Measured())
            ++counters.ground_hits;
    }

    // --- the phases on the pool: queries in parallel, results applied in order

    // Steps 2-4 for every agent in one pass: its path request when due, following, the movement
    // sweep and the ground ray from where the sweep ends. Agents do not collide with each other,
    // and the ground ray sees the static world only, so no agent's results depend on another's
    // and the ray from the planned position is the ray the serial run casts after its move.
    void ParallelAgents() {
        // Agents re-path in 30 groups: on frame 61 due is 1, so agents 1, 31, 61 and so on ask for
        // a path. Each agent gets one every half second of simulated time.
        const int n = int(agents.size()), due = int(frame % 30);
        pool->ParallelFor(n, Grain(n, kMinParallelAgents, 32), [&](int begin, int end, int thread) {
            ThreadScratch& ts = threadScratch[size_t(thread)];
            // A chunk writes only to its own agents and its thread's scratch. Transforms are read
            // here and changed only after the pass, so nothing here needs a lock.
            for (int i = begin; i < end; ++i) {
                Agent& a = agents[size_t(i)];
                const Vector3 p = a.go->transform()->position();
                if (i % 30 == due) {
                    ts.query.CalculatePath(Vector3(p.x, 0, p.z), player, navareas::kAllAreas,
                                           ts.path);
                    a.path.assign(ts.path.corners.begin(), ts.path.corners.end());
                    a.next = 0;
                }
                a.moving = Follow(a, a.target);
                Vector3 end = p;
                if (a.moving && opt.teleport) {
                    end = a.target;
                } else if (a.moving) {
                    a.planned = physics->PlanCharacterMove(*a.cc, a.target - p, a.move);
                    end = a.move.position;
                }
                a.grounded = CastGroundRay(end);
            }
        });
        // Visits the same agents as the i % 30 test above, now on the main thread and in index
        // order.
        for (int i = due; i < n; i += 30) CountPath(agents[size_t(i)]);
        for (Agent& a : agents) {
            if (!a.moving) continue;
            if (opt.teleport)
                a.go->transform()->SetPosition(a.target);
            else if (a.planned)
                physics->ApplyCharacterMove(*a.cc, a.move);
            else
                planFailed = true;  // the world was not ready for the queries: a bug here
            if (Measured()) ++counters.moves;
        }
        if (Measured())
            for (const Agent& a : agents) counters.ground_hits += a.grounded;
    }

    void ParallelProjectiles() {
        const int count = int(projectiles.size());
        // Sweeping is const and can run in any order. Applying cannot: a hit or an expiry draws
        // from projRng, so handing out results in another order would give projectiles different
        // shooters and change every later count.
        pool->ParallelFor(
            count, Grain(count, kMinParallelProjectiles, 16), [&](int begin, int end, int) {
                for (int i = begin; i < end; ++i)
                    projectiles[size_t(i)].hit = SweepProjectile(projectiles[size_t(i)]);
            });
        for (Projectile& p : projectiles) ApplyProjectile(p, p.hit);
    }

    void Spawn(Projectile& pr) {
        const int n = int(agents.size());
        // Maps a draw in [0, 1) to an agent index: the first draw from seed 777 is about 0.5372,
        // so with 100 agents k is 53. There must be an agent to pick; main makes one projectile
        // per ten agents, so none exists without them.
        int k = std::min(int(projRng() * n), n - 1);
        const Vector3 a = agents[size_t(k)].go->transform()->position();
        pr.pos = Vector3(a.x, 1.5f, a.z);
        Vector3 d(player.x - a.x, 0, player.z - a.z);
        float len = glm::length(d);
        // The direction is fixed here, towards where the player is now; the shot does not follow
        // later. A shooter standing on the player has no direction, so the x axis replaces a
        // division by nearly zero.
        pr.dir = len < 0.001f ? Vector3(1, 0, 0) : d / len;
        pr.age = 0;
        pr.shooter = k;
        pr.go->transform()->SetPosition(pr.pos);
    }

    bool SweepProjectile(const Projectile& pr) const {
        RaycastHit hit;
        // The shot starts at its shooter's own x and z, so this collider is left out of the sweep,
        // or the shot could strike the agent it leaves.
        const Collider* shooter = agents[size_t(pr.shooter)].cc;
        // Covers exactly the stretch that ApplyProjectile then moves, 40/60 or about 0.667 units,
        // so consecutive sweeps leave no gap along the flight.
        return physics->SphereCast(pr.pos, 0.3f, pr.dir, hit, 40.0f / 60.0f,
                                   (1 << kWorldLayer) | (1 << kAgentLayer),
                                   QueryTriggerInteraction::Ignore, shooter);
    }

    void StepProjectile(Projectile& pr) { ApplyProjectile(pr, SweepProjectile(pr)); }

    // A hit respawns the projectile without moving it, so one frame counts either a hit or an
    // expiry, not both. Without a hit it flies for 2 seconds, about 120 frames or 80 units, and is
    // then respawned too.
    void ApplyProjectile(Projectile& pr, bool hit) {
        if (hit) {
            if (Measured()) ++counters.proj_hits;
            Spawn(pr);
            return;
        }
        pr.pos += pr.dir * (40.0f / 60.0f);
        pr.age += 1.0f / 60.0f;
        pr.go->transform()->SetPosition(pr.pos);
        if (pr.age >= 2.0f) {
            if (Measured()) ++counters.proj_expired;
            Spawn(pr);
        }
    }

    void Stamp() {
        // The upper bound is inclusive because n intervals need n + 1 stamps: with 60 warm-up and
        // 600 measured frames, frames 60 to 660 give 601 stamps. That is why main runs one frame
        // past the window.
        if (frame >= opt.warmup && frame <= opt.warmup + opt.frames) stamps.push_back(NowMs());
    }
};

// Set in main before any object is created; the behaviours use it without a null test.
Bench* g_bench = nullptr;

// Counts agents entering and leaving one trigger volume.
class TriggerCounter final : public Behaviour {
    TF_COMPONENT(TriggerCounter)
public:
    void OnTriggerEnter(Collider&) override {
        if (g_bench->MeasuredStep()) ++g_bench->counters.trigger_enter;
    }
    void OnTriggerExit(Collider&) override {
        if (g_bench->MeasuredStep()) ++g_bench->counters.trigger_exit;
    }
};

// Manager style: one behaviour runs steps 1-5 for everything, phase by phase.
class CrowdManager final : public Behaviour {
    TF_COMPONENT(CrowdManager)
public:
    void FixedUpdate() override {
        Bench& b = *g_bench;
        // Stamped at the start of the frame, so the gap between two stamps also holds the physics
        // step and the rest of the frame loop, unlike the script time taken from t0.
        b.Stamp();
        const double t0 = NowMs();
        b.UpdatePlayer();
        double t1, t2, t3, t4;
        if (b.pool) {
            // Steps 2-4 are one pass here: their time is reported as one phase.
            b.physics->PrepareQueries();
            b.ParallelAgents();
            // Equal times make the move and ray sums zero and put the whole pass into pathMs; main
            // therefore reports null for these three phases when there is a pool.
            t1 = t2 = t3 = NowMs();
            b.ParallelProjectiles();
            t4 = NowMs();
        } else {
            const int n = int(b.agents.size());
            // Three full passes, each finished for all agents before the next begins, so each
            // phase needs only one clock read at its end.
            for (int i = int(b.frame % 30); i < n; i += 30) b.Repath(i);
            t1 = NowMs();
            for (int i = 0; i < n; ++i) b.FollowAndMove(i);
            t2 = NowMs();
            for (int i = 0; i < n; ++i) b.GroundRay(i);
            t3 = NowMs();
            for (Projectile& p : b.projectiles) b.StepProjectile(p);
            t4 = NowMs();
        }
        if (b.Measured()) {
            b.scriptMs += t4 - t0;
            b.agentsMs += t3 - t0;
            b.pathMs += t1 - t0;
            b.moveMs += t2 - t1;
            b.rayMs += t3 - t2;
            b.projMs += t4 - t3;
        }
        // Last on purpose: Measured, the re-path group and the player's angle all depend on frame
        // and must agree throughout the update.
        ++b.frame;
    }
};

// Objects style: the frame loop calls one behaviour per agent and per projectile. The first
// object (created before all others) sets the player and stamps the frame; the last closes it.
class FrameOpen final : public Behaviour {
    TF_COMPONENT(FrameOpen)
public:
    void FixedUpdate() override {
        g_bench->Stamp();
        g_bench->UpdatePlayer();
        m_start = NowMs();
    }
    // Static so that FrameClose can read it without a reference to this object; there is one
    // FrameOpen per run.
    static inline double m_start = 0;
};

class FrameClose final : public Behaviour {
    TF_COMPONENT(FrameClose)
public:
    // Relies on running after every agent and projectile behaviour. If it ran earlier, those after
    // it would work with the next frame's number and their time would be missing from scriptMs.
    void FixedUpdate() override {
        Bench& b = *g_bench;
        if (b.Measured()) b.scriptMs += NowMs() - FrameOpen::m_start;
        ++b.frame;
    }
};

class AgentBehaviour final : public Behaviour {
    TF_COMPONENT(AgentBehaviour)
public:
    int index = 0;
    // Does path, move and ray for one agent before the next agent starts, on the same 30-frame
    // schedule as the manager. The clock reads for each agent fall between FrameOpen and
    // FrameClose, so their cost is part of scriptMs.
    void FixedUpdate() override {
        Bench& b = *g_bench;
        const double t0 = NowMs();
        if (b.frame % 30 == index % 30) b.Repath(index);
        const double t1 = NowMs();
        b.FollowAndMove(index);
        const double t2 = NowMs();
        b.GroundRay(index);
        if (b.Measured()) {
            const double t3 = NowMs();
            b.pathMs += t1 - t0;
            b.moveMs += t2 - t1;
            b.rayMs += t3 - t2;
            b.agentsMs += t3 - t0;
        }
    }
};

class ProjectileBehaviour final : public Behaviour {
    TF_COMPONENT(ProjectileBehaviour)
public:
    int index = 0;
    void FixedUpdate() override {
        Bench& b = *g_bench;
        const double t0 = NowMs();
        b.StepProjectile(b.projectiles[size_t(index)]);
        if (b.Measured()) b.projMs += NowMs() - t0;
    }
};

// Returns null on failure, after printing the reason: an unreadable file, bad JSON or triangles
// that NavMeshData refuses.
std::shared_ptr<NavMeshData> LoadNavmesh(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "crowd_city_bench: cannot open %s\n", path.c_str());
        return nullptr;
    }
    NavMeshSource src;
    // Parsing, the at() lookups and the typed get() calls all throw, so one handler covers broken
    // syntax, missing keys and wrong types.
    try {
        nlohmann::json j = nlohmann::json::parse(in);
        for (auto& v : j.at("vertices"))
            src.vertices.emplace_back(v.at(0).get<float>(), v.at(1).get<float>(),
                                      v.at(2).get<float>());
        // Polygons are flattened into one index list, [[0,1,2],[0,2,3]] becoming 0,1,2,0,2,3.
        // Their lengths are not kept, so each polygon in the file has to be a triangle.
        for (auto& p : j.at("polygons"))
            for (auto& i : p) src.indices.push_back(i.get<uint32_t>());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crowd_city_bench: %s: %s\n", path.c_str(), e.what());
        return nullptr;
    }
    std::string error;
    auto mesh = NavMeshData::FromTriangles(src, &error);
    if (!mesh) std::fprintf(stderr, "crowd_city_bench: %s: %s\n", path.c_str(), error.c_str());
    return mesh;
}

// Linux gives the peak resident size in kB: "VmHWM: 204800 kB" yields 200, since stod skips the
// leading blanks and stops at the unit. The result is 0 where the file or the entry does not
// exist.
double PeakRssMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Repeats main's draws without building a world: 100 agents and then 10 triggers from one stream,
// shooters from the other. It uses 100 agents whatever --n says, and the result becomes the exit
// code.
int Check() {
    crowd::Lcg r(12345);
    std::vector<crowd::XZ> agents, triggers;
    for (int i = 0; i < 100; ++i) agents.push_back(crowd::StreetPoint(r));
    for (int i = 0; i < 10; ++i) triggers.push_back(crowd::StreetPoint(r));
    crowd::Lcg p(777);
    int shooters[5];
    for (int& s : shooters) s = int(p() * 100);
    std::printf("agents[0..2]: (%.4f, %.4f) (%.4f, %.4f) (%.4f, %.4f)\n", agents[0].x, agents[0].z,
                agents[1].x, agents[1].z, agents[2].x, agents[2].z);
    std::printf("triggers[0..1]: (%.4f, %.4f) (%.4f, %.4f)\n", triggers[0].x, triggers[0].z,
                triggers[1].x, triggers[1].z);
    std::printf("first projectile shooters: %d %d %d %d %d\n", shooters[0], shooters[1],
                shooters[2], shooters[3], shooters[4]);
    const double want[5][2] = {{-191.8389, -193.3809},
                               {164.0118, -155.0153},
                               {-1.6442, 19.3395},
                               {-119.6077, 95.5876},
                               {-20.2890, 124.4832}};
    const crowd::XZ got[5] = {agents[0], agents[1], agents[2], triggers[0], triggers[1]};
    bool ok = true;
    // The tolerance is half a unit of the fourth decimal, the precision of the expected values.
    for (int i = 0; i < 5; ++i)
        ok = ok && std::fabs(got[i].x - want[i][0]) < 5e-5 &&
             std::fabs(got[i].z - want[i][1]) < 5e-5;
    const int wantShooters[5] = {53, 75, 83, 42, 22};
    ok = ok && std::equal(shooters, shooters + 5, wantShooters);
    std::printf("check: %s\n", ok ? "ok" : "MISMATCH");
    return ok ? 0 : 1;
}

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Returns the text after the key, so "--n=250" with key "--n=" gives "250", or null when
        // the argument does not begin with it. The pointer is into a, so it is valid only for this
        // turn of the loop.
        auto val = [&](const char* key) -> const char* {
            size_t k = std::strlen(key);
            return a.compare(0, k, key) == 0 ? a.c_str() + k : nullptr;
        };
        if (const char* v = val("--n="))
            o.n = std::atoi(v);
        else if (const char* v2 = val("--frames="))
            o.frames = std::atoi(v2);
        else if (const char* v3 = val("--warmup="))
            o.warmup = std::atoi(v3);
        else if (const char* v4 = val("--mode=")) {
            if (std::strcmp(v4, "teleport") == 0)
                o.teleport = true;
            else if (std::strcmp(v4, "kinematic") != 0)
                return false;
        } else if (const char* v5 = val("--style=")) {
            if (std::strcmp(v5, "objects") == 0)
                o.objects = true;
            else if (std::strcmp(v5, "manager") != 0)
                return false;
        } else if (const char* v6 = val("--threads=")) {
            o.threads = std::atoi(v6);
            if (o.threads < 1) return false;
        } else if (a == "--threads" && i + 1 < argc) {
            o.threads = std::atoi(argv[++i]);
            if (o.threads < 1) return false;
        } else if (a == "--check") {
            o.check = true;
        } else {
            return false;
        }
    }
    // Also catches text that atoi turns into 0, such as --frames=abc. Zero agents are allowed.
    return o.n >= 0 && o.frames > 0 && o.warmup >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!ParseArgs(argc, argv, opt)) {
        std::fprintf(stderr,
                     "usage: crowd_city_bench [--n=N] [--mode=kinematic|teleport] [--frames=F] "
                     "[--warmup=W] [--style=manager|objects] [--threads=T] [--check]\n"
                     "  --threads: threads of the manager's queries (default: every processor "
                     "this process may use; 1 = all on the main thread; the objects style always "
                     "runs on one)\n");
        return 2;
    }
    if (opt.check) return Check();
    Log::SetConsoleLevel(LogLevel::Warning);

    Bench bench;
    bench.opt = opt;
    g_bench = &bench;
    bench.nav = LoadNavmesh(CROWD_CITY_NAVMESH);
    if (!bench.nav) return 1;
    bench.nav->SetQueryExtents(Vector3(12, 4, 12));
    // The objects style has the frame loop call every behaviour in turn: one thread.
    const int threads =
        opt.objects ? 1 : (opt.threads > 0 ? opt.threads : ThreadPool::AvailableProcessors());
    if (threads > 1) {
        bench.pool = std::make_unique<ThreadPool>(threads);
        // One entry per pool thread, indexed by the thread number ParallelFor passes in. Reserving
        // first means no entry is moved while the vector is filled.
        bench.threadScratch.reserve(size_t(threads));
        for (int t = 0; t < threads; ++t) bench.threadScratch.emplace_back(bench.nav);
    }

    // Declared after bench and so destroyed before it: the behaviours are gone before the state
    // that g_bench points to.
    World world;
    world.SetFixedDeltaTime(kDt);
    PhysicsWorld& pw = PhysicsWorld::Of(world);
    bench.physics = &pw;
    pw.IgnoreLayerCollision(kAgentLayer, kAgentLayer);
    // Switches the trigger layer off against every layer except the agents', itself included, so
    // only agents can raise the counted enter and exit messages.
    for (int l = 0; l < 32; ++l)
        if (l != kAgentLayer) pw.IgnoreLayerCollision(kTriggerLayer, l);

    if (opt.objects) GameObject::Create("frame-open")->AddComponent<FrameOpen>();
    auto box = [&](const Vector3& c, const Vector3& size) {
        GameObject* g = GameObject::Create("static");
        g->layer = kWorldLayer;
        g->transform()->SetPosition(c);
        g->AddComponent<BoxCollider>()->SetSize(size);
    };
    box(Vector3(0, -0.5f, 0), Vector3(400, 1, 400));
    // Buildings are 20 wide and 40 apart: the first spans -190 to -170 and the next starts at
    // -150, leaving streets 20 wide. StreetPoint rejects points within 11.5 of a block's centre on
    // both axes, which is 1.5 clear of the walls.
    for (int ix = 0; ix < 10; ++ix)
        for (int iz = 0; iz < 10; ++iz)
            box(Vector3(-180 + 40 * ix, 15, -180 + 40 * iz), Vector3(20, 30, 20));

    // One stream places all agents and then the triggers, one StreetPoint each. Another draw in
    // between, or a changed order, would shift every later place and part from what Check
    // verifies.
    crowd::Lcg worldRng(12345);
    bench.agents.resize(size_t(opt.n));
    for (int i = 0; i < opt.n; ++i) {
        crowd::XZ p = crowd::StreetPoint(worldRng);
        Agent& a = bench.agents[size_t(i)];
        a.go = GameObject::Create("agent");
        a.go->layer = kAgentLayer;
        a.go->transform()->SetPosition(Vector3(float(p.x), 1.1f, float(p.z)));
        a.cc = a.go->AddComponent<CharacterController>();
        a.cc->SetRadius(0.5f);
        a.cc->SetHeight(2.0f);
        a.cc->stepOffset = 0;
        a.cc->skinWidth = 0.001f;
        if (opt.objects) a.go->AddComponent<AgentBehaviour>()->index = i;
    }
    for (int i = 0; i < opt.n / 10; ++i) {
        crowd::XZ p = crowd::StreetPoint(worldRng);
        GameObject* g = GameObject::Create("trigger");
        g->layer = kTriggerLayer;
        g->transform()->SetPosition(Vector3(float(p.x), 1.0f, float(p.z)));
        auto* s = g->AddComponent<SphereCollider>();
        s->SetRadius(2);
        s->SetIsTrigger(true);
        g->AddComponent<TriggerCounter>();
    }
    // Must come before the projectiles are spawned, because Spawn aims at the player, who would
    // otherwise still be at the origin.
    bench.UpdatePlayer();
    bench.projectiles.resize(size_t(opt.n / 10));
    for (size_t i = 0; i < bench.projectiles.size(); ++i) {
        Projectile& pr = bench.projectiles[i];
        pr.go = GameObject::Create("projectile");
        bench.Spawn(pr);
        if (opt.objects) pr.go->AddComponent<ProjectileBehaviour>()->index = int(i);
    }
    if (opt.objects)
        GameObject::Create("frame-close")->AddComponent<FrameClose>();
    else
        GameObject::Create("crowd-manager")->AddComponent<CrowdManager>();

    // The behaviours start on the first frame; frame f = 0 is the first simulated one.
    const int total = opt.warmup + opt.frames + 1;
    while (bench.frame < total) world.Step(kDt);
    // A refused sweep left an agent unmoved, so the counts can no longer match a serial run; no
    // RESULT line is printed.
    if (bench.planFailed) {
        std::fprintf(stderr, "crowd_city_bench: a movement sweep was refused (world not ready)\n");
        return 1;
    }

    std::vector<double> ft;
    for (size_t i = 1; i < bench.stamps.size(); ++i)
        ft.push_back(bench.stamps[i] - bench.stamps[i - 1]);
    std::vector<double> sorted = ft;
    std::sort(sorted.begin(), sorted.end());
    const size_t m = sorted.size();
    double mean = 0;
    for (double v : ft) mean += v;
    // The bound of 1 avoids dividing by zero when there are no intervals.
    mean /= double(std::max<size_t>(m, 1));
    const double median =
        m ? (m % 2 ? sorted[m / 2] : 0.5 * (sorted[m / 2 - 1] + sorted[m / 2])) : 0;
    // Nearest-rank percentile: for 600 frame times ceil(594) - 1 is index 593, the 594th smallest.
    const size_t p99i = m ? size_t(std::ceil(0.99 * double(m))) - 1 : 0;
    const double frames = double(opt.frames);
    const Counters& c = bench.counters;
    // On the pool, steps 2-4 run as one pass: only their sum ("agents") is measured.
    nlohmann::json phases = {{"agents", bench.agentsMs / frames}, {"proj", bench.projMs / frames}};
    if (!bench.pool) {
        phases["path"] = bench.pathMs / frames;
        phases["move"] = bench.moveMs / frames;
        phases["ray"] = bench.rayMs / frames;
    } else {
        phases["path"] = phases["move"] = phases["ray"] = nullptr;
    }
    nlohmann::json r = {
        {"engine", "triform"},
        {"style", opt.objects ? "objects" : "manager"},
        {"mode", opt.teleport ? "teleport" : "kinematic"},
        {"n", opt.n},
        {"threads", threads},
        {"frames", opt.frames},
        {"warmup", opt.warmup},
        {"navmesh", "navmesh.json triangles loaded as Detour polygons"},
        {"frame_ms",
         {{"mean", mean},
          {"median", median},
          {"p99", m ? sorted[p99i] : 0},
          {"min", m ? sorted.front() : 0},
          {"max", m ? sorted.back() : 0}}},
        {"script_ms", bench.scriptMs / frames},
        {"phase_mean_ms", phases},
        {"counters_measured",
         {{"path_requests", c.path_requests},
          {"path_points", c.path_points},
          {"empty_paths", c.empty_paths},
          {"moves", c.moves},
          {"ground_hits", c.ground_hits},
          {"proj_hits", c.proj_hits},
          {"proj_expired", c.proj_expired},
          {"trigger_enter", c.trigger_enter},
          {"trigger_exit", c.trigger_exit}}},
        {"peak_rss_mb", PeakRssMb()},
    };
    std::printf("RESULT %s\n", r.dump().c_str());
    return 0;
}
