-- Run by neovim_test.sh: editors/vim as Neovim loads it from the
-- runtimepath. The file names that make a map file; the syntax groups at
-- the places of highlight_positions.tsv in velmark-highlight.txt; map files
-- read in their code page with DOS line ends and written back byte for byte.
local tests = os.getenv('VELMARK_TESTS')
local support = dofile(tests .. '/neovim_support.lua')
local check, say = support.check, support.say

-- The server has tests of its own (neovim_lsp_test.lua).
vim.g.velmark_lsp = 0

local function file_types()
  local cases = {
    { name = 'velmark.txt', map = true },
    { name = 'velmark-north.txt', map = true },
    { name = 'VELMARKD.TXT', map = true },
    { name = 'notes.txt', map = false },
    { name = 'oldvelmark.txt', map = false },
    { name = 'velmark.txt.orig', map = false },
  }
  for _, case in ipairs(cases) do
    vim.cmd('edit ' .. vim.fn.fnameescape(support.path(case.name)))
    local filetype = vim.bo.filetype
    if case.map then
      check(filetype == 'velmark', case.name .. ': file type ' .. filetype)
      -- A new map file is written as the format wants it.
      check(vim.bo.fileencoding == 'cp437' and vim.bo.fileformat == 'dos',
        case.name .. ': new file in ' .. vim.bo.fileencoding .. ', ' .. vim.bo.fileformat)
    else
      check(filetype ~= 'velmark', case.name .. ': taken for a map file')
    end
    vim.cmd('bwipeout!')
  end
  say('file types checked: ' .. #cases)
end

local function highlight_positions()
  local fixture = support.write('velmark-highlight.txt', support.read(tests .. '/velmark-highlight.txt'))
  vim.cmd('edit ' .. vim.fn.fnameescape(fixture))
  local rows = 0
  for row in io.lines(tests .. '/highlight_positions.tsv') do
    local line, column, group, text = row:match('^(%d+)\t(%d+)\t([^\t]+)\t(.+)$')
    if line then
      rows = rows + 1
      line, column = tonumber(line), tonumber(column)
      local where = string.format('%d:%d %q', line, column, text)
      if check(vim.fn.getline(line):sub(column, column + #text - 1) == text, where .. ' is not in the fixture') then
        local wanted = group == '-' and '' or 'velmark' .. group
        for offset = 0, #text - 1 do
          local found = vim.fn.synIDattr(vim.fn.synID(line, column + offset, 1), 'name')
          if not check(found == wanted, string.format('%s, column %d: %q, not %q', where, column + offset, found, wanted)) then
            break
          end
        end
        -- Shown in a colour of the colour scheme's: linked to a standard group.
        local id = vim.fn.hlID(wanted)
        check(wanted == '' or vim.fn.synIDtrans(id) ~= id, wanted .. ' is linked to no group')
      end
    end
  end
  check(rows > 0, 'no positions read')
  say('highlight positions checked: ' .. rows)
  vim.cmd('bwipeout!')
end

local function round_trips()
  local crlf_map = 'QQ1AB,JO31AB,2,438.125,25,(QQ2CD#),Br\x81cke\r\nQQ2CD,JO31CD,1, , ,(QQ1AB#),x\r\n'
  local cases = {
    { what = 'CR LF with byte 0x81', bytes = crlf_map, line = 1, text = 'QQ1AB,JO31AB,2,438.125,25,(QQ2CD#),Brücke',
      encoding = 'cp437' },
    { what = 'a Ctrl-Z behind the last line', bytes = crlf_map .. '\x1a', line = 2, text = 'QQ2CD,JO31CD,1, , ,(QQ1AB#),x',
      encoding = 'cp437' },
    { what = 'a last line without CR LF', bytes = 'QQ1AB,JO31AB,1, , ,(),\x81', line = 1, text = 'QQ1AB,JO31AB,1, , ,(),ü',
      encoding = 'cp437' },
    { what = 'Latin-1 as the setting says', bytes = 'QQ1AB,JO31AB,1, , ,(),Br\xfccke\r\n', line = 1,
      text = 'QQ1AB,JO31AB,1, , ,(),Brücke', encoding = 'latin1', settings = { encoding = 'latin1' } },
  }
  for _, case in ipairs(cases) do
    vim.g.velmark_settings = case.settings
    local path = support.write('velmark.txt', case.bytes)
    local encodings, formats = vim.o.fileencodings, vim.o.fileformats
    vim.cmd('edit ' .. vim.fn.fnameescape(path))
    check(vim.fn.getline(case.line) == case.text, case.what .. ': line ' .. case.line .. ' reads ' .. vim.fn.getline(case.line))
    check(vim.bo.fileencoding == case.encoding and vim.bo.fileformat == 'dos',
      case.what .. ': read as ' .. vim.bo.fileencoding .. ', ' .. vim.bo.fileformat)
    check(not vim.bo.modified, case.what .. ': modified by reading')
    check(vim.o.fileencodings == encodings and vim.o.fileformats == formats,
      case.what .. ': the global fileencodings or fileformats changed')
    vim.cmd('write')
    check(support.read(path) == case.bytes, case.what .. ': written back as ' .. vim.inspect(support.read(path)))
    vim.cmd('bwipeout!')
  end
  vim.g.velmark_settings = nil
  say('round trips checked: ' .. #cases)

  -- What is typed into a new map file is written in its code page, with CR LF.
  local path = support.path('velmark-new.txt')
  vim.cmd('edit ' .. vim.fn.fnameescape(path))
  vim.fn.setline(1, 'QQ1AB,JO31AB,1, , ,(),Brücke')
  vim.cmd('write')
  check(support.read(path) == 'QQ1AB,JO31AB,1, , ,(),Br\x81cke\r\n', 'a new file written as ' .. vim.inspect(support.read(path)))
  vim.cmd('bwipeout!')
end

support.run(function()
  file_types()
  highlight_positions()
  round_trips()
end)
