" Velmark map files: the seven fields of a station line,
"   CALLSIGN,LOCATOR,TYPE,FREQUENCY,RADIUS,(LINKS),COMMENT
" each in a group of its own, and the link-type marks in the link list.
" The same groups, by other names, are the Emacs mode's faces and the VS Code
" grammar's scopes.
if exists('b:current_syntax')
  finish
endif

" A field is known by its place in the line, which only a chain of
" nextgroups keeps: each of the first five ends at a comma, the link list
" at its ')', and a line cut short shows the fields it has.
syntax match velmarkCallsign /^[^,]*/ nextgroup=velmarkLocator
for [s:field, s:next] in [['Locator', 'Type'], ['Type', 'Frequency'], ['Frequency', 'Radius'], ['Radius', 'Links']]
  execute 'syntax region velmark' . s:field . ' matchgroup=velmarkDelimiter start=/,/ end=/,\@=\|$/'
        \ . ' oneline contained nextgroup=velmark' . s:next
endfor
unlet s:field s:next
syntax region velmarkLinks matchgroup=velmarkDelimiter start=/,\s*(/ end=/)/ oneline contained
      \ contains=velmarkLinkMark nextgroup=velmarkComment
" A mark is the last character of a link, before its comma or the ')'.
syntax match velmarkLinkMark /[!#$%&@]\ze\s*\%(,\|)\)/ contained
" What stands between the ')' and the next comma is not read.
syntax region velmarkComment matchgroup=velmarkDelimiter start=/[^,]*,/ end=/$/ oneline contained

highlight default link velmarkCallsign Identifier
highlight default link velmarkLocator String
highlight default link velmarkType Number
highlight default link velmarkFrequency Float
highlight default link velmarkRadius Number
highlight default link velmarkLinks Type
highlight default link velmarkLinkMark Operator
highlight default link velmarkComment Comment
highlight default link velmarkDelimiter Delimiter

let b:current_syntax = 'velmark'
