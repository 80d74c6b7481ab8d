-- A session holding the test input as a region: Ardour's Lua has no import,
-- so a track bounces silence of the input's length into a region and the
-- shell driver then writes the input's samples into its two source files.
--   ardour7-lua make_input.lua <session-dir> <frames>
local orva = dofile (os.getenv ("ORVA9_ARDOUR_LUA") .. "/orva.lua")
local dir, frames = arg[1], assert (tonumber (arg[2]))

orva.create (dir)
local track = Session:new_audio_track (2, 2, nil, 1, "input", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front ()
local itt = ARDOUR.InterThreadInfo ()
local region = track:bounce_range (0, frames, itt, track:main_outs (), false, "input")
assert (region and not region:isnil (), "Ardour did not bounce the input stub")
-- Fades would shape the input's first and last samples.
region:to_audioregion ():set_fade_in_active (false)
region:to_audioregion ():set_fade_out_active (false)
track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0, false)
orva.save ()
io.stderr:write (string.format ("orva9-input: %s\t%s\n", region:source (0):to_filesource ():path (), region:source (1):to_filesource ():path ()))
orva.finish ()
