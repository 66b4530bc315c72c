# fish completion for vantrel-tool: its commands, their options, and files or
# folders where an option or argument takes one.

set -l commands db transtable resources map demo-world webmap objects npcs games
set -l world_commands map webmap objects npcs
set -l drawing_commands map webmap

complete -c vantrel-tool -f
complete -c vantrel-tool -n "not __fish_seen_subcommand_from $commands" -a db -d 'create, list, fill and empty a record database'
complete -c vantrel-tool -n "not __fish_seen_subcommand_from $commands" -a transtable -d 'build the transparency table of a palette file'
complete -c vantrel-tool -n "not __fish_seen_subcommand_from $commands" -a resources -d "build the viewer's database"
complete -c vantrel-tool -n "not __fish_seen_subcommand_from $commands" -a map -d 'draw the world into one PNG picture'
complete -c vantrel-tool -n "not __fish_seen_subcommand_from $commands" -a demo-world -d 'write a synthetic game installation'
complete -c vantrel-tool -n "not __fish_seen_subcommand_from $commands" -a webmap -d 'write the world as a map for the browser'
complete -c vantrel-tool -n "not __fish_seen_subcommand_from $commands" -a objects -d 'list what the world holds'
complete -c vantrel-tool -n "not __fish_seen_subcommand_from $commands" -a npcs -d "list the world's people"
complete -c vantrel-tool -n "not __fish_seen_subcommand_from $commands" -a games -d 'list, add and remove the known game folders'
complete -c vantrel-tool -n "not __fish_seen_subcommand_from $commands" -l help -d 'show the commands'
complete -c vantrel-tool -n "not __fish_seen_subcommand_from $commands" -l version -d 'show the version'

# The world commands' game folder, and their shared options.
complete -c vantrel-tool -n "__fish_seen_subcommand_from $world_commands" -a '(__fish_complete_directories)'
complete -c vantrel-tool -n "__fish_seen_subcommand_from $world_commands" -l game-objects -r -F -d "the game's objects of a saved game"
complete -c vantrel-tool -n "__fish_seen_subcommand_from $world_commands" -l patch -r -a '(__fish_complete_directories)' -d 'a patch folder'
complete -c vantrel-tool -n "__fish_seen_subcommand_from $world_commands" -l mod -x -d "a mod of Exult's"
complete -c vantrel-tool -n "__fish_seen_subcommand_from $world_commands" -l map -x -d 'another map'
complete -c vantrel-tool -n "__fish_seen_subcommand_from $commands" -s h -l help -d 'show the usage'
complete -c vantrel-tool -n "__fish_seen_subcommand_from $drawing_commands" -s o -l output -r -F -d 'what to write'
complete -c vantrel-tool -n "__fish_seen_subcommand_from $drawing_commands" -l palette -x -d 'a palette of PALETTES.FLX'
complete -c vantrel-tool -n "__fish_seen_subcommand_from $drawing_commands" -l threads -x -d 'threads to draw with'
complete -c vantrel-tool -n "__fish_seen_subcommand_from $drawing_commands" -s q -l quiet -d 'no progress bar and no summary'
complete -c vantrel-tool -n "__fish_seen_subcommand_from $drawing_commands" -l fixed-only -d "the fixed objects alone, none of the game's"

complete -c vantrel-tool -n "__fish_seen_subcommand_from map" -l region -x -d 'a rectangle of tiles X,Y,W,H'
complete -c vantrel-tool -n "__fish_seen_subcommand_from map" -l superchunk -x -d 'one superchunk'
complete -c vantrel-tool -n "__fish_seen_subcommand_from map" -l chunk -x -d 'one chunk X,Y'
complete -c vantrel-tool -n "__fish_seen_subcommand_from map" -l scale -x -a '1 2 3 4 6 8 12 16 24 32 48 64 96' -d 'one pixel for N x N'
complete -c vantrel-tool -n "__fish_seen_subcommand_from map" -l ground-only -d 'the ground alone'
complete -c vantrel-tool -n "__fish_seen_subcommand_from map" -l roofs -x -a 'all 5 10' -d 'leave out what stands at LIFT and above'
complete -c vantrel-tool -n "__fish_seen_subcommand_from map" -l people -x -a 'now 0 6 12 18' -d 'the people where their day has them at HOUR'
complete -c vantrel-tool -n "__fish_seen_subcommand_from map" -l grid -d 'the grid on top'
complete -c vantrel-tool -n "__fish_seen_subcommand_from webmap" -l prerendered -d 'pre-drawn tiles'
complete -c vantrel-tool -n "__fish_seen_subcommand_from webmap" -l empty -d "the page for a visitor's files"
complete -c vantrel-tool -n "__fish_seen_subcommand_from objects npcs" -l name -x -d 'a part of the name'
complete -c vantrel-tool -n "__fish_seen_subcommand_from objects npcs" -l format -x -a 'table csv json' -d 'the format'
complete -c vantrel-tool -n "__fish_seen_subcommand_from objects" -l shape -x -d 'a shape N[:FRAME]'
complete -c vantrel-tool -n "__fish_seen_subcommand_from objects" -l region -x -d 'a rectangle of tiles X,Y,W,H'
complete -c vantrel-tool -n "__fish_seen_subcommand_from objects" -l near -x -d 'near a tile X,Y,R'
complete -c vantrel-tool -n "__fish_seen_subcommand_from objects" -l kind -x -a 'eggs containers keys locks quantities fixed game carried npcs notes' -d 'kinds'
complete -c vantrel-tool -n "__fish_seen_subcommand_from objects" -l text -x -d 'words of signs and books'
complete -c vantrel-tool -n "__fish_seen_subcommand_from npcs" -l at -x -d 'an hour, 0 to 23'

complete -c vantrel-tool -n "__fish_seen_subcommand_from db; and not __fish_seen_subcommand_from create list add delete extract note" -a 'create list add delete extract note'
complete -c vantrel-tool -n "__fish_seen_subcommand_from db" -F
complete -c vantrel-tool -n "__fish_seen_subcommand_from db" -l name -x -d "the record's name"
complete -c vantrel-tool -n "__fish_seen_subcommand_from db" -l kind -x -d 'its kind'
complete -c vantrel-tool -n "__fish_seen_subcommand_from db" -l note -x -d 'its note'
complete -c vantrel-tool -n "__fish_seen_subcommand_from db" -l by-name -d 'the record by its name'
complete -c vantrel-tool -n "__fish_seen_subcommand_from db" -s o -r -F -d 'the output'
complete -c vantrel-tool -n "__fish_seen_subcommand_from transtable" -F
complete -c vantrel-tool -n "__fish_seen_subcommand_from resources" -l game -r -a '(__fish_complete_directories)' -d 'take the palette of a game'
complete -c vantrel-tool -n "__fish_seen_subcommand_from resources" -s o -r -F -d 'the database to write'
complete -c vantrel-tool -n "__fish_seen_subcommand_from resources" -l user -d "write the user's database"
complete -c vantrel-tool -n "__fish_seen_subcommand_from resources" -l quiet -d 'no progress'
complete -c vantrel-tool -n "__fish_seen_subcommand_from demo-world" -a '(__fish_complete_directories)'
complete -c vantrel-tool -n "__fish_seen_subcommand_from demo-world" -l layout -x -a 'original exult' -d 'the layout'
complete -c vantrel-tool -n "__fish_seen_subcommand_from demo-world" -l game -x -a 'u7 si' -d 'the game whose files it writes'
complete -c vantrel-tool -n "__fish_seen_subcommand_from demo-world" -l preview -r -F -d 'a preview picture'
complete -c vantrel-tool -n "__fish_seen_subcommand_from demo-world" -l at -x -d "the preview's chunk"
complete -c vantrel-tool -n "__fish_seen_subcommand_from games; and not __fish_seen_subcommand_from add remove" -a 'add remove'
complete -c vantrel-tool -n "__fish_seen_subcommand_from add remove" -a '(__fish_complete_directories)'
