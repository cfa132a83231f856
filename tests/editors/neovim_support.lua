-- What the Lua scripts run by neovim_test.sh share: the report, checks that
-- note a failure and go on, and the scratch folder's files.
local support = {}

local report = assert(io.open(os.getenv('VELMARK_REPORT'), 'w'))
local failures = 0

function support.say(line) report:write(line .. '\n') end

function support.check(ok, what)
  if not ok then
    failures = failures + 1
    support.say('FAILED: ' .. what)
  end
  return ok
end

function support.path(name) return os.getenv('VELMARK_FILES') .. '/' .. name end

function support.write(name, bytes)
  local file = assert(io.open(support.path(name), 'wb'))
  file:write(bytes)
  file:close()
  return support.path(name)
end

function support.read(path)
  local file = assert(io.open(path, 'rb'))
  local bytes = file:read('*a')
  file:close()
  return bytes
end

-- Runs the checks, then ends Neovim: status 0 only when all held.
function support.run(checks)
  local ok, problem = pcall(checks)
  if not ok then support.check(false, tostring(problem)) end
  if failures == 0 then support.say('passed') end
  report:close()
  vim.cmd(failures == 0 and 'qall!' or 'cquit 1')
end

return support
