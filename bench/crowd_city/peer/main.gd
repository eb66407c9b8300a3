# crowd-city for the peer engine: one node builds the city, then runs the whole game logic
# (player, path requests, follow + move, ground rays, projectiles) in a single
# _physics_process loop, and prints one `RESULT {json}` line with the same keys as our runner.
# User args after `--`: --n=N --mode=kinematic|teleport --frames=F --warmup=W [--navmesh=PATH]
extends Spatial

const WORLD_BIT := 2  # collision layer bit 1
const AGENT_BIT := 4  # collision layer bit 2
const TRIGGER_BIT := 8  # collision layer bit 3
const STEP_BUDGET := 6.0 / 60.0
const PROJ_STEP := 40.0 / 60.0
const DT := 1.0 / 60.0

var n := 100
var teleport := false
var frames := 600
var warmup := 60
var navmesh_path := ""

var nav: Navigation
var space: PhysicsDirectSpaceState
var agents := []  # KinematicBody
var paths := []  # PoolVector3Array per agent
var next := []  # index of the current path point per agent
var proj_nodes := []  # Spatial
var proj_pos := []
var proj_dir := []
var proj_age := []
var proj_shooter := []
var proj_query: PhysicsShapeQueryParameters
var proj_sphere: SphereShape  # the query holds only its RID, so the resource must stay alive

var world_state := 12345
var proj_state := 777

var frame := 0  # f, warm-up included
var last_stepped := -1  # frame whose physics step the next trigger signals belong to
var player := Vector3()
var stamps := PoolIntArray()
var script_us := 0
var path_us := 0
var move_us := 0
var ray_us := 0
var proj_us := 0
var c := {
	"path_requests": 0, "path_points": 0, "empty_paths": 0, "moves": 0, "ground_hits": 0,
	"proj_hits": 0, "proj_expired": 0, "trigger_enter": 0, "trigger_exit": 0,
}
var setup_info := {}
var failed := false


func _lcg_world() -> float:
	world_state = (world_state * 1664525 + 1013904223) & 0xFFFFFFFF
	# int / float divides in double; float(int) would round the state to 32-bit float first.
	return world_state / 4294967296.0


func _lcg_proj() -> float:
	proj_state = (proj_state * 1664525 + 1013904223) & 0xFFFFFFFF
	return proj_state / 4294967296.0


static func _is_street(x: float, z: float) -> bool:
	if abs(x) > 198.5 or abs(z) > 198.5:
		return false
	var ix := int(clamp(floor((x + 200.0) / 40.0), 0, 9))
	var iz := int(clamp(floor((z + 200.0) / 40.0), 0, 9))
	var cx := -200.0 + 40.0 * ix + 20.0
	var cz := -200.0 + 40.0 * iz + 20.0
	return not (abs(x - cx) < 11.5 and abs(z - cz) < 11.5)


# Returns [x, z] as doubles so the check values can be printed before rounding to float32.
func _street_point() -> Array:
	while true:
		var x := -200.0 + 400.0 * _lcg_world()
		var z := -200.0 + 400.0 * _lcg_world()
		if _is_street(x, z):
			return [x, z]
	return []


func _parse_args() -> bool:
	navmesh_path = ProjectSettings.globalize_path("res://").plus_file("../navmesh.json")
	for a in OS.get_cmdline_args():
		if a.begins_with("--n="):
			n = int(a.substr(4, a.length()))
		elif a.begins_with("--frames="):
			frames = int(a.substr(9, a.length()))
		elif a.begins_with("--warmup="):
			warmup = int(a.substr(9, a.length()))
		elif a.begins_with("--mode="):
			var m: String = a.substr(7, a.length())
			if m == "teleport":
				teleport = true
			elif m != "kinematic":
				printerr("crowd-city peer: unknown mode '%s' (kinematic|teleport)" % m)
				return false
		elif a.begins_with("--navmesh="):
			navmesh_path = a.substr(10, a.length())
	if n < 0 or frames <= 0 or warmup < 0:
		printerr("crowd-city peer: need --n>=0 --frames>0 --warmup>=0")
		return false
	return true


func _load_navmesh() -> NavigationMesh:
	var f := File.new()
	if f.open(navmesh_path, File.READ) != OK:
		printerr("crowd-city peer: cannot open %s" % navmesh_path)
		return null
	var parsed := JSON.parse(f.get_as_text())
	f.close()
	if parsed.error != OK or typeof(parsed.result) != TYPE_DICTIONARY:
		printerr("crowd-city peer: %s: line %d: %s" % [navmesh_path, parsed.error_line, parsed.error_string])
		return null
	var d: Dictionary = parsed.result
	if not d.has("vertices") or not d.has("polygons"):
		printerr("crowd-city peer: %s: needs 'vertices' and 'polygons'" % navmesh_path)
		return null
	var verts := PoolVector3Array()
	for v in d["vertices"]:
		verts.append(Vector3(v[0], v[1], v[2]))
	var nm := NavigationMesh.new()
	nm.set_vertices(verts)
	for p in d["polygons"]:
		var idx := PoolIntArray()
		for i in p:
			if int(i) < 0 or int(i) >= verts.size():
				printerr("crowd-city peer: %s: polygon index %d out of range" % [navmesh_path, int(i)])
				return null
			idx.append(int(i))
		nm.add_polygon(idx)
	setup_info["navmesh_vertices"] = verts.size()
	setup_info["navmesh_polygons"] = nm.get_polygon_count()
	return nm


func _add_box(center: Vector3, size: Vector3) -> void:
	var body := StaticBody.new()
	body.collision_layer = WORLD_BIT
	body.collision_mask = 0
	body.translation = center
	var shape := CollisionShape.new()
	var box := BoxShape.new()
	box.extents = size * 0.5
	shape.shape = box
	body.add_child(shape)
	add_child(body)


func _update_player() -> void:
	var a := 0.1 * float(frame) / 60.0
	player = Vector3(100.0 * cos(a), 0.0, 100.0 * sin(a))


func _measured() -> bool:
	return frame >= warmup and frame < warmup + frames


func _ready() -> void:
	if not _parse_args():
		failed = true
		get_tree().quit(2)
		return
	var nm := _load_navmesh()
	if nm == null:
		failed = true
		get_tree().quit(1)
		return
	nav = Navigation.new()
	var nmi := NavigationMeshInstance.new()
	nmi.navmesh = nm
	nav.add_child(nmi)
	add_child(nav)

	_add_box(Vector3(0, -0.5, 0), Vector3(400, 1, 400))
	for ix in range(10):
		for iz in range(10):
			_add_box(Vector3(-180 + 40 * ix, 15, -180 + 40 * iz), Vector3(20, 30, 20))

	# One capsule resource for all agents; the engine's capsule lies along local Z, so the
	# collision shape is turned upright.
	var capsule := CapsuleShape.new()
	capsule.radius = 0.5
	capsule.height = 1.0
	var first_agents := []
	for i in range(n):
		var p := _street_point()
		if i < 3:
			first_agents.append([p[0], p[1]])
		var body := KinematicBody.new()
		body.collision_layer = AGENT_BIT
		body.collision_mask = WORLD_BIT
		body.translation = Vector3(p[0], 1.1, p[1])
		var cs := CollisionShape.new()
		cs.shape = capsule
		cs.rotation = Vector3(PI * 0.5, 0, 0)
		body.add_child(cs)
		add_child(body)
		agents.append(body)
		paths.append(PoolVector3Array())
		next.append(0)

	var trigger_sphere := SphereShape.new()
	trigger_sphere.radius = 2.0
	var first_triggers := []
	for i in range(n / 10):
		var p := _street_point()
		if i < 2:
			first_triggers.append([p[0], p[1]])
		var area := Area.new()
		area.collision_layer = TRIGGER_BIT
		area.collision_mask = AGENT_BIT
		area.monitoring = true
		area.translation = Vector3(p[0], 1.0, p[1])
		var cs := CollisionShape.new()
		cs.shape = trigger_sphere
		area.add_child(cs)
		area.connect("body_entered", self, "_on_trigger_enter")
		area.connect("body_exited", self, "_on_trigger_exit")
		add_child(area)

	# The first shooters, from a copy of the stream so the real one is untouched.
	var saved := proj_state
	var first_shooters := []
	for i in range(5):
		first_shooters.append(int(_lcg_proj() * n))
	proj_state = saved
	setup_info["first_agents_xz"] = first_agents
	setup_info["first_triggers_xz"] = first_triggers
	setup_info["first_shooters"] = first_shooters

	space = get_world().direct_space_state
	proj_sphere = SphereShape.new()
	proj_sphere.radius = 0.3
	proj_query = PhysicsShapeQueryParameters.new()
	proj_query.set_shape(proj_sphere)
	proj_query.collision_mask = WORLD_BIT | AGENT_BIT
	proj_query.collide_with_bodies = true
	proj_query.collide_with_areas = false

	_update_player()
	for i in range(n / 10):
		var s := Spatial.new()
		add_child(s)
		proj_nodes.append(s)
		proj_pos.append(Vector3())
		proj_dir.append(Vector3(1, 0, 0))
		proj_age.append(0.0)
		proj_shooter.append(0)
		_spawn(i)


func _on_trigger_enter(_body) -> void:
	if last_stepped >= warmup and last_stepped < warmup + frames:
		c["trigger_enter"] += 1


func _on_trigger_exit(_body) -> void:
	if last_stepped >= warmup and last_stepped < warmup + frames:
		c["trigger_exit"] += 1


func _spawn(j: int) -> void:
	var k := int(min(int(_lcg_proj() * n), n - 1))
	var a: Vector3 = agents[k].translation
	var pos := Vector3(a.x, 1.5, a.z)
	var d := Vector3(player.x - a.x, 0, player.z - a.z)
	var l := d.length()
	proj_pos[j] = pos
	proj_dir[j] = Vector3(1, 0, 0) if l < 0.001 else d / l
	proj_age[j] = 0.0
	proj_shooter[j] = k
	proj_nodes[j].translation = pos


func _physics_process(_delta: float) -> void:
	if failed:
		return
	var t0 := OS.get_ticks_usec()
	if frame >= warmup and frame <= warmup + frames:
		stamps.append(t0)
	if frame == warmup + frames:
		_finish()
		return
	var measured := _measured()

	# (1) player
	_update_player()

	# (2) path requests of this frame, in agent order
	var i := frame % 30
	while i < n:
		var body: KinematicBody = agents[i]
		var at := body.translation
		var path: PoolVector3Array = nav.get_simple_path(Vector3(at.x, 0, at.z), player, true)
		paths[i] = path
		next[i] = 0
		if measured:
			c["path_requests"] += 1
			c["path_points"] += path.size()
			if path.size() == 0:
				c["empty_paths"] += 1
		i += 30
	var t1 := OS.get_ticks_usec()

	# (3) follow + move
	for a in range(n):
		var body: KinematicBody = agents[a]
		var path: PoolVector3Array = paths[a]
		var k: int = next[a]
		var cur := body.translation
		var tx := cur.x
		var tz := cur.z
		var budget := STEP_BUDGET
		var count := path.size()
		while budget > 0.0 and k < count:
			var pt: Vector3 = path[k]
			var dx := pt.x - tx
			var dz := pt.z - tz
			var d := sqrt(dx * dx + dz * dz)
			if d <= budget:
				tx = pt.x
				tz = pt.z
				budget -= d
				k += 1
			else:
				tx += dx / d * budget
				tz += dz / d * budget
				budget = 0.0
		next[a] = k
		var disp := Vector3(tx - cur.x, 0, tz - cur.z)
		if disp.length() <= 1e-6:
			continue
		if teleport:
			body.translation = Vector3(tx, cur.y, tz)
		else:
			body.move_and_slide(disp * 60.0, Vector3(0, 0, 0), false, 4, 0.785398, true)
		if measured:
			c["moves"] += 1
	var t2 := OS.get_ticks_usec()

	# (4) ground rays against the world layer, after the move
	var no_exclude := []
	for a in range(n):
		var p: Vector3 = agents[a].translation
		var hit := space.intersect_ray(Vector3(p.x, 1.1, p.z), Vector3(p.x, -1.9, p.z), no_exclude, WORLD_BIT, true, false)
		if measured and not hit.empty():
			c["ground_hits"] += 1
	var t3 := OS.get_ticks_usec()

	# (5) projectiles: sphere sweep against world + agents, skipping the shooter
	var step_len := PROJ_STEP
	for j in range(proj_pos.size()):
		var pos: Vector3 = proj_pos[j]
		var dir: Vector3 = proj_dir[j]
		proj_query.transform = Transform(Basis(), pos)
		proj_query.exclude = [agents[proj_shooter[j]].get_rid()]
		var r := space.cast_motion(proj_query, dir * step_len)
		if r.size() == 2 and r[1] < 1.0:
			if measured:
				c["proj_hits"] += 1
			_spawn(j)
			continue
		pos += dir * step_len
		proj_pos[j] = pos
		proj_age[j] += DT
		proj_nodes[j].translation = pos
		if proj_age[j] >= 2.0:
			if measured:
				c["proj_expired"] += 1
			_spawn(j)
	var t4 := OS.get_ticks_usec()

	if measured:
		script_us += t4 - t0
		path_us += t1 - t0
		move_us += t2 - t1
		ray_us += t3 - t2
		proj_us += t4 - t3
	last_stepped = frame
	frame += 1


func _peak_rss_mb() -> float:
	var f := File.new()
	if f.open("/proc/self/status", File.READ) != OK:
		return 0.0
	var text := f.get_as_text()
	f.close()
	for line in text.split("\n"):
		if line.begins_with("VmHWM:"):
			return float(line.substr(6, line.length()).strip_edges().split(" ")[0]) / 1024.0
	return 0.0


func _finish() -> void:
	var ft := []
	for k in range(1, stamps.size()):
		ft.append((stamps[k] - stamps[k - 1]) / 1000.0)
	var sorted := ft.duplicate()
	sorted.sort()
	var m := sorted.size()
	var mean := 0.0
	for v in ft:
		mean += v
	mean /= float(max(m, 1))
	var median := 0.0
	var p99 := 0.0
	if m > 0:
		median = sorted[m / 2] if m % 2 == 1 else 0.5 * (sorted[m / 2 - 1] + sorted[m / 2])
		p99 = sorted[int(ceil(0.99 * m)) - 1]
	var fr := float(frames)
	var info := Engine.get_version_info()
	var r := {
		"engine": "godot %d.%d.%d (%s, server)" % [info.major, info.minor, info.patch, info.status],
		"style": "manager",
		"mode": "teleport" if teleport else "kinematic",
		"n": n,
		"frames": frames,
		"warmup": warmup,
		"navmesh": "navmesh.json triangles loaded as a NavigationMesh",
		"physics_engine": ProjectSettings.get_setting("physics/3d/physics_engine"),
		"frame_ms": {
			"mean": mean, "median": median, "p99": p99,
			"min": sorted[0] if m > 0 else 0.0, "max": sorted[m - 1] if m > 0 else 0.0,
		},
		"script_ms": script_us / 1000.0 / fr,
		"phase_mean_ms": {
			"path": path_us / 1000.0 / fr, "move": move_us / 1000.0 / fr,
			"ray": ray_us / 1000.0 / fr, "proj": proj_us / 1000.0 / fr,
		},
		"counters_measured": c,
		"setup": setup_info,
		"peak_rss_mb": _peak_rss_mb(),
	}
	print("RESULT " + to_json(r))
	get_tree().quit(0)
