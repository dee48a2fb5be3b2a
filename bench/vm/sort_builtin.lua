-- Sorting, part one: 10^6 pseudo-random ints in the built-in order.
local n = 1000000
local a = {}
local x = 12345
for i = 1, n do
  x = (x * 1103515245 + 12345) & 0x7fffffff
  a[i] = x
end
table.sort(a)

print(string.format("[global] first = %d", a[1]))
print(string.format("[global] middle = %d", a[n // 2 + 1]))
print(string.format("[global] last = %d", a[n]))
