-- String building: 10^6 appends of a short text, then a search in the result.
-- Lua builds long strings through a buffer table (repeated `s = s .. x`
-- copies the whole string on every append).
local parts = {}
for i = 1, 1000000 do
  parts[#parts + 1] = "abc"
end
parts[#parts + 1] = "END"
local s = table.concat(parts)
local found = string.find(s, "cEND", 1, true)

print(string.format("[global] found = %d", found and found - 1 or -1))
print(string.format("[global] length = %d", #s))
