-- The Program control moved from Ardour, as its generic editor or an
-- automation lane moves it: an instance per target program, left as
-- inserted (AMBIENCE), its Program control set to the target. A second of
-- engine time later Ardour must still show the target, every other value as
-- it was (moving Program keeps pre-delay, decay and the filters), and a
-- bounce must sound as orva9-render with Program set so (compare_bounces.py).
-- The values are read only then: reading a VST3 value makes Ardour hand its
-- own copy to the plug-in's controller, which would set it again.
--   ardour7-lua program.lua <session-dir> <vst3|lv2>
local orva = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/orva.lua")
local unit = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/unit.lua")
local dir, format = arg[1], arg[2]
local targets = { 3, 7, 13, 16, 18 }

orva.open (dir)
local region = orva.input_region ()
local lead = 3 * orva.rate // 4
local length = lead + region:length ():samples () + orva.rate
local units = {}
for _, n in ipairs (targets) do
	local track = orva.new_track (string.format ("p%02d", n), region, lead)
	units[#units + 1] = { track = track, inst = orva.insert (track, format), n = n }
end
orva.wait_periods (1)
for _, u in ipairs (units) do orva.set (u.inst, "program", u.n - 1) end
orva.wait_periods (math.ceil (orva.rate / orva.period))
for _, u in ipairs (units) do
	local want = unit.defaults ()
	want.program = u.n - 1
	local name = unit.programs[u.n].name
	orva.check_values (u.inst, "a second after Ardour set Program to " .. name, want)
	orva.bounce (u.track, u.inst, length, "Program set to " .. name, nil, { unit.set_text ("program", u.n - 1) })
end
orva.finish ()
