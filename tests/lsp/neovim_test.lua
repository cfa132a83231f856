-- Run by neovim_test.sh in a headless Neovim with the repository's
-- editors/vim on the runtimepath: opens the map file named by VELMARK_MAP,
-- which the set-up reads and serves with velmark-lsp (VELMARK_LSP) through
-- the built-in client, waits for the diagnostics, applies the preferred
-- quick fix of the one-sided link, formats the buffer through the server and
-- writes it. What it saw goes to VELMARK_REPORT, one fact a line; any
-- failure ends Neovim with status 1.
local report = assert(io.open(os.getenv('VELMARK_REPORT'), 'w'))
local function fail(message)
  report:write('FAILED: ' .. message .. '\n')
  report:close()
  vim.cmd('cquit 1')
end

local ok, problem = pcall(function()
  vim.g.velmark_server = { os.getenv('VELMARK_LSP') }
  vim.g.velmark_settings = { headerLines = 4 }
  vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('VELMARK_MAP')))
  local buffer = vim.api.nvim_get_current_buf()
  report:write('fileencoding ' .. vim.bo[buffer].fileencoding .. ' fileformat ' .. vim.bo[buffer].fileformat .. '\n')
  local attached = vim.wait(10000, function() return next(vim.lsp.buf_get_clients(buffer)) ~= nil end, 50)
  if not attached then return fail('the set-up attached no client') end

  local wanted = "QQ7JK: not in QR1KA's linklist"
  local function shown()
    for _, diagnostic in ipairs(vim.diagnostic.get(buffer)) do
      if diagnostic.message == wanted then return diagnostic end
    end
  end
  if not vim.wait(15000, function() return shown() ~= nil end, 50) then
    return fail('no diagnostic "' .. wanted .. '"')
  end
  local diagnostic = shown()
  report:write(string.format('diagnostic %d:%d %s\n', diagnostic.lnum + 1, diagnostic.col, diagnostic.message))
  report:write('diagnostics ' .. #vim.diagnostic.get(buffer) .. '\n')

  local params = {
    textDocument = vim.lsp.util.make_text_document_params(),
    range = {
      start = { line = diagnostic.lnum, character = diagnostic.col },
      ['end'] = { line = diagnostic.end_lnum, character = diagnostic.end_col },
    },
    context = { diagnostics = {}, only = { 'quickfix' } },
  }
  local answers = vim.lsp.buf_request_sync(buffer, 'textDocument/codeAction', params, 10000) or {}
  local chosen
  for _, answer in pairs(answers) do
    for _, action in ipairs(answer.result or {}) do
      if action.isPreferred then chosen = action end
    end
  end
  if not chosen then return fail('no preferred quick fix') end
  report:write('quickfix ' .. chosen.title .. '\n')
  vim.lsp.util.apply_workspace_edit(chosen.edit, 'utf-16')

  -- The fix is a change like any: the server judges the buffer again.
  if not vim.wait(15000, function() return shown() == nil end, 50) then
    return fail('the diagnostic stayed after the fix')
  end
  vim.lsp.buf.formatting_sync(nil, 10000)
  vim.cmd('write')
  report:write('written\n')
end)
if not ok then return fail(tostring(problem)) end
report:close()
vim.cmd('qall!')
