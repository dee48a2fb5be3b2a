-- Integer loop: the sum of i mod 7 over 10^8 iterations.
local sum = 0
for i = 0, 100000000 - 1 do
  sum = sum + i % 7
end

print(string.format("[global] result = %d", sum))
