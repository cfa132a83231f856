" Velmark map files: written back as they were read, in the file's code
" page with CR LF line ends, and in Neovim 0.7 and later checked by
" velmark-lsp as they are edited (lua/velmark.lua).
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

" A new file gets the format's encoding and line ends; a file read through
" ftdetect/velmark.vim already has them. Without 'fixendofline' a last line
" without CR LF (or a Ctrl-Z at the end) is written back so.
let &l:fileencoding = get(get(g:, 'velmark_settings', {}), 'encoding', 'cp437')
setlocal fileformat=dos nofixendofline
" The encoding and line ends belong to the file, not to its type, and stay
" when the type changes.
let b:undo_ftplugin = 'setlocal fixendofline<'

if has('nvim-0.7') && get(g:, 'velmark_lsp', 1)
  lua require('velmark').start(vim.api.nvim_get_current_buf())
endif
