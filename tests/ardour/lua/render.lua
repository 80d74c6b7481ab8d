-- All 18 programs through Ardour: a track per program playing the input
-- region, ORVA9 inserted and loaded with the program from Ardour's preset
-- list right away, then each track bounced through the plug-in (for
-- compare_bounces.py to check against orva9-render).
--   ardour7-lua render.lua <session-dir> <vst3|lv2>
local orva = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/orva.lua")
local unit = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/unit.lua")
local dir, format = arg[1], arg[2]

orva.open (dir)
local region = orva.input_region ()
-- Each bounce: 0.75 s of silence, the input, 1.5 s of its tail.
local lead = 3 * orva.rate // 4
local length = lead + region:length ():samples () + 3 * orva.rate // 2

local loaded = {}
for n, prog in ipairs (unit.programs) do
	local track = orva.new_track (string.format ("p%02d", n), region, lead)
	local inst = orva.insert (track, format)
	if orva.load_preset (inst, prog.label) then
		loaded[#loaded + 1] = { track = track, inst = inst, prog = prog }
	end
end
for _, t in ipairs (loaded) do
	orva.bounce (t.track, t.inst, length, t.prog.label, t.prog.label)
end
orva.say ("%s: %d programs bounced", format, #loaded)
orva.finish ()
