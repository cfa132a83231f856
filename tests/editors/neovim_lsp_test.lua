-- Run by neovim_test.sh with VELMARK_LSP: the repository's editors/vim
-- starts velmark-lsp (g:velmark_server) for map buffers with the settings of
-- g:velmark_settings. The client attaches to a map file's buffer and the
-- server's diagnostic for a link to a station without a line arrives, while
-- the header line that the setting names is not judged; a second map file
-- of the same folder is served by the same client.
local support = dofile(os.getenv('VELMARK_TESTS') .. '/neovim_support.lua')
local check, say = support.check, support.say

vim.g.velmark_server = { os.getenv('VELMARK_LSP') }
vim.g.velmark_settings = { headerLines = 1 }

local function clients(buffer)
  if vim.lsp.get_clients then return vim.lsp.get_clients({ bufnr = buffer }) end
  return vim.tbl_values(vim.lsp.buf_get_clients(buffer))
end

local function attached(buffer)
  for _, client in ipairs(clients(buffer)) do
    if client.name == 'velmark-lsp' then return client end
  end
end

support.run(function()
  local path = support.write('velmark.txt', 'Velmark map, test\r\nQQ1AA,JO31AA,1, , ,(QQ2BB),a\r\n')
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  local buffer = vim.api.nvim_get_current_buf()
  if not check(vim.wait(10000, function() return attached(buffer) ~= nil end, 50), 'no velmark-lsp client attached') then
    return
  end
  local client = attached(buffer)
  say('attached ' .. client.name .. ' ' .. client.config.cmd[1])

  local function wanted()
    for _, diagnostic in ipairs(vim.diagnostic.get(buffer)) do
      if diagnostic.message == 'QQ2BB: no entry' then return diagnostic end
    end
  end
  if check(vim.wait(15000, function() return wanted() ~= nil end, 50), 'no diagnostic "QQ2BB: no entry"') then
    local diagnostic = wanted()
    say(string.format('diagnostic %d:%d %s', diagnostic.lnum + 1, diagnostic.col, diagnostic.message))
    check(diagnostic.lnum == 1 and diagnostic.col == 20, 'the diagnostic stands elsewhere')
  end
  for _, diagnostic in ipairs(vim.diagnostic.get(buffer, { lnum = 0 })) do
    check(false, 'the header line is judged: ' .. diagnostic.message)
  end

  local second = support.write('velmark-b.txt', 'QQ2BB,JO31BB,1, , ,(),b\r\n')
  vim.cmd('edit ' .. vim.fn.fnameescape(second))
  local other = vim.api.nvim_get_current_buf()
  check(vim.wait(10000, function() return attached(other) ~= nil end, 50) and attached(other).id == client.id,
    'the second map file has a client of its own')
end)
