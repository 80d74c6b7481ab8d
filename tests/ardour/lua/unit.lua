-- The unit as the product defines it, for the Ardour test scripts: the
-- parameters as orva9-render lists them (ORVA9_PARAMS, its --list-params
-- output) and the programs' load values from the program table
-- (ORVA9_PROGRAMS_H, Programs.h); the values a program load leaves.

local M = {}

local function trim (s) return (s:gsub ("^%s+", ""):gsub ("%s+$", "")) end

local function read_programs (path)
	local programs = {}
	for line in assert (io.lines (path)) do
		local name, rest = line:match ('^%s*{%s*"([^"]+)"%s*,(.*)}%s*,%s*$')
		if name then
			local f = {}
			for field in rest:gmatch ("[^,]+") do f[#f + 1] = trim (field):gsub ("f$", "") end
			-- type, maxPredelay, decayMin, decayMax, decayDefault, predelayDefault,
			-- hasLow, hasHigh, lowDefault, highDefault, predelayStep, then what the
			-- engine makes of the program
			programs[#programs + 1] = {
				name = name,
				label = string.format ("%02d %s", #programs + 1, name),
				decay = tonumber (f[5]), predelay = tonumber (f[6]),
				low = tonumber (f[9]), high = tonumber (f[10]),
			}
		end
	end
	assert (#programs == 18, "Programs.h: found " .. #programs .. " programs, not 18")
	return programs
end

local function read_params (path, programs)
	local params, header = {}, nil
	for line in assert (io.lines (path)) do
		if not header then
			header = { name = line:find ("NAME"), range = line:find ("RANGE"), default = line:find ("DEFAULT") }
		elseif trim (line) ~= "" then
			local p = {
				id = trim (line:sub (1, header.name - 1)),
				name = trim (line:sub (header.name, header.range - 1)),
			}
			local range = trim (line:sub (header.range, header.default - 1))
			local default = trim (line:sub (header.default))
			local lo, hi = range:match ("^(%-?[%d.]+) to (%-?[%d.]+)")
			if lo then
				-- "0 to 1200 ms", default "0 ms"
				p.lo, p.hi, p.default = tonumber (lo), tonumber (hi), tonumber (default:match ("^%S+"))
			else
				p.choices = {}
				if range:find ("|", 1, true) then
					for c in range:gmatch ("[^|]+") do p.choices[#p.choices + 1] = c end
				else
					for _, prog in ipairs (programs) do p.choices[#p.choices + 1] = prog.name end
				end
				p.lo, p.hi = 0, #p.choices - 1
				for i, c in ipairs (p.choices) do
					if c == default then p.default = i - 1 end
				end
			end
			assert (p.default, "no default for " .. p.id .. " in '" .. line .. "'")
			params[#params + 1] = p
			params[p.id] = p
		end
	end
	assert (#params == 14, "orva9-render lists " .. #params .. " parameters, not 14")
	return params
end

M.programs = read_programs (assert (os.getenv ("ORVA9_PROGRAMS_H"), "ORVA9_PROGRAMS_H is not set"))
M.params = read_params (assert (os.getenv ("ORVA9_PARAMS"), "ORVA9_PARAMS is not set"), M.programs)

function M.defaults ()
	local v = {}
	for _, p in ipairs (M.params) do v[p.id] = p.default end
	return v
end

-- The values after loading program n (1 to 18) from the defaults, then edits.
function M.load_values (n, edits)
	local v = M.defaults ()
	local prog = M.programs[n]
	v.program, v.predelay, v.decay, v.low, v.high = n - 1, prog.predelay, prog.decay, prog.low, prog.high
	for id, value in pairs (edits or {}) do v[id] = value end
	return v
end

-- A value as orva9-render's --set takes it.
function M.set_text (id, value)
	local p = M.params[id]
	if p.choices then return id .. "=" .. p.choices[math.floor (value + 0.5) + 1] end
	return id .. "=" .. tostring (value)
end

return M
