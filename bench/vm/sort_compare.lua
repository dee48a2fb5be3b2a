-- Sorting, part two: 10^5 pseudo-random ints through a Lua compare function.
local n = 100000
local a = {}
local x = 12345
for i = 1, n do
  x = (x * 1103515245 + 12345) & 0x7fffffff
  a[i] = x
end
table.sort(a, function(p, q) return p < q end)

print(string.format("[global] first = %d", a[1]))
print(string.format("[global] middle = %d", a[n // 2 + 1]))
print(string.format("[global] last = %d", a[n]))
