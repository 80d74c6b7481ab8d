-- The edited sounds that the session case saves and reopens, one track
-- each: a program loaded from Ardour's preset list (or none: the unit as
-- inserted), then values edited through Ardour's controls.
return {
	{ track = "hall", preset = 3, edits = { decay = 5.0, predelay = 120 } },
	{ track = "echo", preset = 7, edits = { predelay = 500, predelayB = 200, decayB = 6.0, echoside = 1 } },
	{ track = "room", preset = 13, edits = { high = -6, mix = 60, ["in"] = 5.0 } },
	{ track = "chorus", preset = 6, edits = { decay = 1.5, out = 8.5 } },
	{ track = "plain", edits = { decay = 6.3, low = 3 } },
}
