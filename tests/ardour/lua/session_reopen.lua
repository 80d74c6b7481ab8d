-- Reopens the session that session_save.lua saved: each edited sound must
-- come back with the values Ardour showed before saving, and sound like it
-- (a bounce of each track, for compare_bounces.py).
--   ardour7-lua session_reopen.lua <session-dir> <vst3|lv2>
local orva = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/orva.lua")
local unit = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/unit.lua")
local sounds = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/sounds.lua")
local dir, format = arg[1], arg[2]

orva.open (dir)
local length = 3 * orva.rate // 4 + orva.input_region ():length ():samples () + orva.rate
local found = {}
for _, s in ipairs (sounds) do
	local track = Session:route_by_name (s.track):to_track ()
	found[#found + 1] = { track = track, inst = orva.find (track, format), sound = s }
end
for _, f in ipairs (found) do
	local s = f.sound
	orva.check_values (f.inst, "after reopening", unit.load_values (s.preset or 1, s.edits))
	local sets = {}
	for id, value in pairs (s.edits) do sets[#sets + 1] = unit.set_text (id, value) end
	table.sort (sets)
	local label = s.preset and unit.programs[s.preset].label or nil
	orva.bounce (f.track, f.inst, length, (label or "as inserted") .. " edited, reopened", label, sets)
end
orva.finish ()
