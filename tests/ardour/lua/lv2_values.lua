-- The LV2's 14 values as Ardour reads them (the LV2 carries them as
-- properties, and tells the host all 14 in its first block and after every
-- program or preset load): after the insertion they must be the unit's
-- defaults, after each preset from Ardour's list that program's load values.
-- Each is read once the engine has run two periods with the plug-in.
--   ardour7-lua lv2_values.lua <session-dir>
local orva = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/orva.lua")
local unit = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/unit.lua")
local presets = { 13, 7, 18, 1 }

orva.create (arg[1])
local track = Session:new_audio_track (2, 2, nil, 1, "orva9", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front ()
local inst = orva.insert (track, "lv2")
orva.wait_periods (2)
orva.check_values (inst, "after the insertion", unit.defaults ())
for _, n in ipairs (presets) do
	if orva.load_preset (inst, unit.programs[n].label) then
		orva.wait_periods (2)
		orva.check_values (inst, "after the preset " .. unit.programs[n].label, unit.load_values (n))
	end
end
orva.finish ()
