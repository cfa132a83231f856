-- velmark-lsp for map buffers through Neovim's built-in client (0.7 and
-- later). The server is started as g:velmark_server (a list, by default
-- { 'velmark-lsp' }) and given g:velmark_settings (say { headerLines = 4 })
-- as the section `velmark` of its initialization options and of the
-- workspace configuration it asks for.
local M = {}

-- Neovim 0.7 has no vim.lsp.start: one client a folder is kept here.
local clients = {}

local function settings()
  local given = vim.g.velmark_settings
  if type(given) ~= 'table' or vim.tbl_isempty(given) then return vim.empty_dict() end
  return given
end

function M.config(buffer)
  local cmd = vim.g.velmark_server or { 'velmark-lsp' }
  local name = vim.api.nvim_buf_get_name(buffer)
  return {
    name = 'velmark-lsp',
    cmd = cmd,
    root_dir = vim.fn.fnamemodify(name, ':p:h'),
    init_options = { velmark = settings() },
    settings = { velmark = settings() },
  }
end

function M.start(buffer)
  local config = M.config(buffer)
  if vim.fn.executable(config.cmd[1]) ~= 1 then
    vim.notify_once('velmark: ' .. config.cmd[1] .. ' not found, map files are not checked', vim.log.levels.WARN)
    return
  end
  if vim.lsp.start then
    vim.lsp.start(config, { bufnr = buffer })
    return
  end
  local id = clients[config.root_dir]
  local client = id and vim.lsp.get_client_by_id(id)
  if not client or client.is_stopped() then
    id = vim.lsp.start_client(config)
    if not id then return end
    clients[config.root_dir] = id
  end
  vim.lsp.buf_attach_client(buffer, id)
end

return M
