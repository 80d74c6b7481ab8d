-- What the Ardour test scripts share: Ardour's Dummy backend, tracks that
-- play the test input, ORVA9 inserted as a VST3 or an LV2, the unit's 14
-- values as Ardour shows them (in the front panel's units, see unit.lua),
-- presets from Ardour's list, bounces through the plug-in, and the report
-- that the shell driver reads (lines on stderr, bounces in the manifest file).

local M = {}
local unit = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/unit.lua")

M.vst3_name = "ORVA9"
M.lv2_uri = "urn:brackwold:orva9"
M.rate = 48000

-- The engine period (ardour.sh explains the value).
M.period = assert (tonumber (os.getenv ("ORVA9_ARDOUR_PERIOD")), "ORVA9_ARDOUR_PERIOD is not set")

M.failures = 0
local manifest = nil

function M.say (fmt, ...)
	io.stderr:write ("orva9: " .. string.format (fmt, ...) .. "\n")
end

function M.fail (fmt, ...)
	M.failures = M.failures + 1
	io.stderr:write ("orva9-fail: " .. string.format (fmt, ...) .. "\n")
end

local function record (...)
	if not manifest then
		manifest = assert (io.open (assert (os.getenv ("ORVA9_MANIFEST"), "ORVA9_MANIFEST is not set"), "a"))
	end
	manifest:write (table.concat ({ ... }, "\t") .. "\n")
	manifest:flush ()
end

-- The last line of every script: the shell driver counts a run as complete
-- (and a crash after it as a crash on closing) only when it sees this.
function M.finish ()
	if manifest then manifest:close () end
	io.stderr:write (string.format ("orva9-done: %d failures\n", M.failures))
end

function M.start_engine ()
	local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
	assert (backend and not backend:isnil (), "Ardour has no Dummy backend")
	backend:set_buffer_size (M.period)
	assert (backend:buffer_size () == M.period, "the Dummy backend refused a period of " .. M.period)
end

function M.create (dir)
	M.start_engine ()
	assert (create_session (dir, "orva9", M.rate), "Ardour could not create a session in " .. dir)
end

function M.open (dir)
	M.start_engine ()
	assert (load_session (dir, "orva9"), "Ardour could not open the session in " .. dir)
end

function M.save ()
	assert (Session:save_state ("", false, false, false, false, false) == 0, "Ardour could not save the session")
end

-- Waits until the engine has run n more periods: what Ardour hands to a
-- plug-in (a preset, a parameter) reaches it in the next period it runs.
function M.wait_periods (n)
	local target = AudioEngine:processed_samples () + n * M.period
	local waited = 0
	while AudioEngine:processed_samples () < target do
		sleep (0.01)
		waited = waited + 0.01
		assert (waited < 30, "the engine stopped running")
	end
end

-- The region of the input track (made by make_input.lua).
function M.input_region ()
	local track = Session:route_by_name ("input"):to_track ()
	for r in track:playlist ():region_list ():iter () do return r end
	error ("the input track holds no region")
end

-- A stereo track, its inputs left unconnected, playing a copy of the input
-- region at pos samples.
function M.new_track (name, region, pos)
	local track = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front ()
	assert (track:name () == name, "Ardour named the track " .. track:name () .. ", not " .. name)
	local copy = ARDOUR.RegionFactory.clone_region (region, false, false)
	track:playlist ():add_region (copy, Temporal.timepos_t (pos), 1, false, 0, 0, false)
	return track
end

-- Which of Ardour's controls is which of the unit's parameters.
-- The VST3's parameters and the LV2's control ports are the plug-in's
-- parameters, by name; an LV2 that carries them as properties (patch:writable)
-- instead has them as controls that Ardour names "property-<URI>".
local function find_controls (inst)
	local a = inst.proc:to_automatable ()
	local plugin = inst.plugin
	inst.controls = {}
	for i = 0, plugin:parameter_count () - 1 do
		for _, p in ipairs (unit.params) do
			if plugin:parameter_is_input (i) and plugin:parameter_label (i) == p.name then
				inst.controls[p.id] = a:automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, i), false)
			end
		end
	end
	if inst.format == "lv2" and not next (inst.controls) then
		for param in a:all_automatable_params ():iter () do
			local ac = a:automation_control (param, false)
			local id = ac:name ():match ("^property%-" .. M.lv2_uri:gsub ("%p", "%%%0") .. ":([^:]+)$")
			if id and unit.params[id] then inst.controls[id] = ac end
		end
	end
	for _, p in ipairs (unit.params) do
		assert (inst.controls[p.id], string.format ("%s: Ardour shows no control for %s (%s)", inst.name, p.id, p.name))
	end
end

local function wrap (name, format, proc)
	local inst = { name = name, format = format, proc = proc, bounces = 0 }
	inst.plugin = proc:to_insert ():plugin (0)
	if format == "vst3" then
		-- The build's module, not one installed elsewhere.
		local path = inst.plugin:get_info ().path
		local want = assert (os.getenv ("ORVA9_VST3_DIR"))
		assert (path:sub (1, #want) == want, "Ardour loaded " .. path .. ", not the build's VST3 in " .. want)
	end
	find_controls (inst)
	return inst
end

-- ORVA9 in the given format at the top of the track's chain; the engine's
-- sample counter is taken around the insertion (the instance's start).
function M.insert (track, format)
	local proc
	if format == "vst3" then
		proc = ARDOUR.LuaAPI.new_plugin (Session, M.vst3_name, ARDOUR.PluginType.VST3, "")
	else
		proc = ARDOUR.LuaAPI.new_plugin (Session, M.lv2_uri, ARDOUR.PluginType.LV2, "")
	end
	assert (not proc:isnil (), "Ardour could not create ORVA9 as " .. format)
	local a0 = AudioEngine:processed_samples ()
	assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "Ardour could not insert ORVA9")
	local a1 = AudioEngine:processed_samples ()
	local inst = wrap (track:name (), format, proc)
	record ("instance", inst.name, a0, a1, 0)
	return inst
end

-- The ORVA9 a reopened session put on the track. It started while the
-- session loaded, and ran up to four periods (seen: two for the VST3, four
-- for the LV2) before the engine's counter started from 0; the search for
-- its start goes eight beyond the counter.
function M.find (track, format)
	local proc = track:nth_plugin (0)
	assert (not proc:isnil (), track:name () .. ": the reopened session has no plug-in on the track")
	local inst = wrap (track:name (), format, proc)
	record ("instance", inst.name, 0, 0, 8)
	return inst
end

-- The 14 values as Ardour shows them, in the front panel's units.
function M.values (inst)
	local v = {}
	for _, p in ipairs (unit.params) do
		local x = inst.controls[p.id]:get_value ()
		if inst.format == "vst3" then x = p.lo + x * (p.hi - p.lo) end -- Ardour holds VST3 values normalised
		v[p.id] = x
	end
	return v
end

-- Sets a value through Ardour's control, as its generic editor does.
function M.set (inst, id, value)
	local p = unit.params[id]
	local x = value
	if inst.format == "vst3" then x = (value - p.lo) / (p.hi - p.lo) end
	inst.controls[id]:set_value (x, PBD.GroupControlDisposition.NoGroup)
end

-- Loads a preset from Ardour's list for the plug-in by its label.
function M.load_preset (inst, label)
	local preset = inst.plugin:preset_by_label (label)
	if not preset then
		M.fail ("%s: Ardour's preset list has no '%s'", inst.name, label)
		return false
	end
	if not inst.plugin:load_preset (preset) then
		M.fail ("%s: Ardour could not load the preset '%s'", inst.name, label)
		return false
	end
	return true
end

local function show (p, x)
	if p.choices then
		local c = p.choices[math.floor (x + 0.5) + 1]
		if c and math.abs (x - math.floor (x + 0.5)) < 1e-3 then return c end
	end
	return string.format ("%.4g", x)
end

-- Every one of the 14 values Ardour shows must be the expected one.
function M.check_values (inst, what, want)
	local got = M.values (inst)
	local wrong = {}
	for _, p in ipairs (unit.params) do
		if math.abs (got[p.id] - want[p.id]) > 1e-4 * (p.hi - p.lo) then
			wrong[#wrong + 1] = string.format ("%s %s (expected %s)", p.id, show (p, got[p.id]), show (p, want[p.id]))
		end
	end
	if #wrong > 0 then
		M.fail ("%s %s %s: Ardour shows %s", inst.format, inst.name, what, table.concat (wrong, ", "))
		return false
	end
	M.say ("%s %s %s: Ardour shows the 14 expected values", inst.format, inst.name, what)
	return true
end

-- Bounces samples 0 to length of the track through the plug-in (its output,
-- nothing after it) and records the bounce for compare_bounces.py: what
-- orva9-render is to play (program label and settings), the counter around
-- the bounce and the two files Ardour wrote.
function M.bounce (track, inst, length, what, label, sets)
	inst.bounces = inst.bounces + 1
	local name = string.format ("%s-bounce%d", inst.name, inst.bounces)
	local b0 = AudioEngine:processed_samples ()
	local itt = ARDOUR.InterThreadInfo ()
	local region = track:bounce_range (0, length, itt, inst.proc, true, name)
	local b1 = AudioEngine:processed_samples ()
	assert (region and not region:isnil (), "Ardour did not bounce " .. name)
	local left = region:source (0):to_filesource ():path ()
	local right = region:source (1):to_filesource ():path ()
	record ("bounce", inst.name, inst.format, what, label or "", table.concat (sets or {}, "|"), length, b0, b1, left, right)
end

return M
