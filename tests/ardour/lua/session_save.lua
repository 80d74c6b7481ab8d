-- Makes the edited sounds of sounds.lua (a track each, ORVA9 inserted, the
-- preset loaded, the values edited through Ardour's controls), checks the
-- values Ardour shows and saves the session, for session_reopen.lua.
--   ardour7-lua session_save.lua <session-dir> <vst3|lv2>
local orva = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/orva.lua")
local unit = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/unit.lua")
local sounds = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/sounds.lua")
local dir, format = arg[1], arg[2]

orva.open (dir)
local region = orva.input_region ()
local made = {}
for _, s in ipairs (sounds) do
	local track = orva.new_track (s.track, region, 3 * orva.rate // 4)
	local inst = orva.insert (track, format)
	if not s.preset or orva.load_preset (inst, unit.programs[s.preset].label) then
		made[#made + 1] = { inst = inst, sound = s }
	end
end
orva.wait_periods (1)
for _, m in ipairs (made) do
	for id, value in pairs (m.sound.edits) do orva.set (m.inst, id, value) end
end
orva.wait_periods (1)
for _, m in ipairs (made) do
	local want = m.sound.preset and unit.load_values (m.sound.preset, m.sound.edits) or unit.load_values (1, m.sound.edits)
	orva.check_values (m.inst, "before saving", want)
end
orva.save ()
orva.finish ()
