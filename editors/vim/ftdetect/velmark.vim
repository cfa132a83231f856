" Velmark map files: velmark*.txt and VELMARKD.TXT.
"
" A map file's bytes are code page 437 (or Latin-1, when the server's
" setting g:velmark_settings.encoding says so) with CR LF line ends. The
" encoding has to be chosen before the file is read: guessed as UTF-8 or
" Latin-1, byte 0x81 would show as something else than the file means and
" the buffer would no longer be the file's bytes. 'fileencodings' and
" 'fileformats' are global, so they are changed for this one read only.
augroup velmark_ftdetect
  autocmd!
  autocmd BufReadPre velmark*.txt,VELMARKD.TXT call s:BeforeRead()
  autocmd BufReadPost velmark*.txt,VELMARKD.TXT call s:AfterRead(expand('<afile>:p'))
  " Set, not setfiletype: the rule for *.txt may have come first.
  autocmd BufNewFile,BufRead velmark*.txt,VELMARKD.TXT set filetype=velmark
augroup END

function! s:BeforeRead() abort
  let s:saved = [&fileencodings, &fileformats]
  let &fileencodings = get(get(g:, 'velmark_settings', {}), 'encoding', 'cp437')
  set fileformats=dos
endfunction

function! s:AfterRead(file) abort
  if exists('s:saved')
    let [&fileencodings, &fileformats] = s:saved
    unlet s:saved
  endif
  " Without 'endoffile' (Neovim before 0.9) a Ctrl-Z that ends the file is
  " dropped on reading and so lost on writing; it is put back as the
  " buffer's last character, where velcheck and the server stop reading.
  if exists('+endoffile') || !filereadable(a:file)
    return
  endif
  let l:last = readfile(a:file, 'b', -1)
  if empty(l:last) || l:last[0] !~# "\x1a$" || getline('$') =~# "\x1a$"
    return
  endif
  " Not a change of the user's: it stays out of the undo history.
  let l:undolevels = &l:undolevels
  setlocal undolevels=-1
  if &endofline
    call append('$', "\x1a")
    setlocal noendofline
  else
    call setline('$', getline('$') . "\x1a")
  endif
  let &l:undolevels = l:undolevels
  setlocal nomodified
endfunction
