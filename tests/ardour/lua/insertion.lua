-- Presets loaded right after the insertion, at Ardour's usual engine period
-- (ardour.sh): rounds of 18 instances, one per program, each preset loaded
-- 0 to 35 ms after its instance's insertion, so that the loads meet the
-- plug-in's first periods, in which it sets itself up and tells the host its
-- program. A quarter of a second after its load (a dozen periods, time for
-- Ardour and the plug-in to settle; a lost load stays lost) each instance
-- must show the program's load values; then the round's instances go.
--   ardour7-lua insertion.lua <session-dir> <vst3|lv2> <rounds>
local orva = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/orva.lua")
local unit = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/unit.lua")
local dir, format, rounds = arg[1], arg[2], assert (tonumber (arg[3]))
local step, steps = 0.005, 8

orva.create (dir)
local tracks = {}
for n = 1, #unit.programs do
	tracks[n] = Session:new_audio_track (2, 2, nil, 1, string.format ("p%02d", n), ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front ()
end
local lost = 0
for round = 1, rounds do
	local units = {}
	for n, prog in ipairs (unit.programs) do
		local delay = ((round + n) % steps) * step
		local inst = orva.insert (tracks[n], format)
		sleep (delay)
		if orva.load_preset (inst, prog.label) then
			units[#units + 1] = { inst = inst, n = n, delay = delay }
		end
	end
	orva.wait_periods (math.ceil (orva.rate / 4 / orva.period))
	for _, u in ipairs (units) do
		local what = string.format ("round %d, %s loaded %d ms after the insertion", round, unit.programs[u.n].label, math.floor (1000 * u.delay + 0.5))
		if not orva.check_values (u.inst, what, unit.load_values (u.n)) then lost = lost + 1 end
		assert (tracks[u.n]:remove_processor (u.inst.proc, nil, true) == 0, "Ardour could not remove the plug-in")
	end
end
orva.say ("%s: %d of %d loads right after the insertion shown as loaded", format, rounds * #unit.programs - lost, rounds * #unit.programs)
orva.finish ()
