-- Each of the 18 presets loaded five times in a row from Ardour's preset
-- list: an instance per program, the first load soon after its insertion
-- (0 ms after it for the first program, 10 ms more for each next one, so
-- that the loads meet the plug-in's first 170 ms, in which it sets itself up
-- and tells the host its program). After every load, once the engine has run
-- a period (in which Ardour hands the load to the plug-in), the 14 values
-- Ardour shows must be the program's load values, and a bounce records the
-- sound (for compare_bounces.py).
--   ardour7-lua presets.lua <session-dir> <vst3|lv2>
local orva = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/orva.lua")
local unit = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/unit.lua")
local dir, format = arg[1], arg[2]
local loads = 5

orva.open (dir)
local region = orva.input_region ()
-- Each bounce: 0.75 s of silence, the input, 0.75 s of its tail.
local lead = 3 * orva.rate // 4
local length = lead + region:length ():samples () + 3 * orva.rate // 4

local units = {}
for n, prog in ipairs (unit.programs) do
	local track = orva.new_track (string.format ("p%02d", n), region, lead)
	units[n] = { track = track, inst = orva.insert (track, format), prog = prog, n = n }
	if n > 1 then sleep (0.01 * (n - 1)) end
	units[n].loaded = orva.load_preset (units[n].inst, prog.label)
end
for load = 1, loads do
	local what = function (u) return string.format ("%s load %d", u.prog.label, load) end
	local loaded = {}
	for _, u in ipairs (units) do
		if load == 1 and u.loaded or load > 1 and orva.load_preset (u.inst, u.prog.label) then
			loaded[#loaded + 1] = u
		end
	end
	orva.wait_periods (1)
	for _, u in ipairs (loaded) do
		orva.check_values (u.inst, "after " .. what (u), unit.load_values (u.n))
		orva.bounce (u.track, u.inst, length, what (u), u.prog.label)
	end
end
orva.finish ()
