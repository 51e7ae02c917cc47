local t = {}
for i = 1, 100 do t[#t + 1] = Echo(i, 'x', true, nil, 2.5) end
local s = string.rep('ab', 10) .. tostring(#t)
print(s, pcall(error, 'x'), select('#', Echo()))
while #t > 0 do table.remove(t) end
local co = coroutine.wrap(function(a) coroutine.yield(a + 1) end)
print(co(1), os.date('%Y'), math.maxinteger // -1)
