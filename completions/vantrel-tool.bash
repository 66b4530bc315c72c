# bash completion for vantrel-tool: its commands, their options, and files
# or folders where an option or argument takes one.

# The words of compgen's arguments that begin with the current word, one a
# line, so that a file name with blanks stays one word.
_vantrel_tool_reply() {
  mapfile -t COMPREPLY < <(compgen "$@" -- "${COMP_WORDS[COMP_CWORD]}")
}

_vantrel_tool() {
  local cur prev command
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  command=${COMP_WORDS[1]}
  local world='--game-objects --patch --mod --map --help'
  local drawing='-o --output --palette --threads --quiet --fixed-only'

  if [ "$COMP_CWORD" -eq 1 ]; then
    _vantrel_tool_reply -W 'db transtable resources map demo-world webmap objects npcs games --help --version'
    return
  fi
  case $prev in
    --game)
      if [ "$command" = demo-world ]; then
        _vantrel_tool_reply -W 'u7 si'
      else
        _vantrel_tool_reply -d
      fi
      return ;;
    --patch|-o|--output|--preview|--game-objects)
      if [ "$command" = map ] || [ "$command" = resources ] || [ "$command" = db ] || [ "$prev" = --preview ] || [ "$prev" = --game-objects ]; then
        _vantrel_tool_reply -f
      else
        _vantrel_tool_reply -d
      fi
      return ;;
    --format) _vantrel_tool_reply -W 'table csv json'; return ;;
    --layout) _vantrel_tool_reply -W 'original exult'; return ;;
    --roofs) _vantrel_tool_reply -W 'all 5 10'; return ;;
    --people) _vantrel_tool_reply -W 'now 0 6 12 18'; return ;;
    --kind) _vantrel_tool_reply -W 'eggs containers keys locks quantities fixed game carried npcs notes'; return ;;
    --mod|--map|--palette|--threads|--region|--superchunk|--chunk|--scale|--name|--shape|--near|--at|--note|--text) return ;;
  esac
  local options
  case $command in
    db)
      if [ "$COMP_CWORD" -eq 2 ]; then
        _vantrel_tool_reply -W 'create list add delete extract note --help'
        return
      fi
      options='--name --kind --note --by-name -o --help' ;;
    transtable) options='--help' ;;
    resources) options='--game -o --user --quiet --help' ;;
    demo-world) options='--layout --game --preview --at --help' ;;
    map) options="$world $drawing --region --superchunk --chunk --scale --ground-only --roofs --people --grid" ;;
    webmap) options="$world $drawing --prerendered --empty" ;;
    objects) options="$world --name --format --shape --region --near --kind --text" ;;
    npcs) options="$world --name --format --at" ;;
    games)
      if [ "$COMP_CWORD" -eq 2 ]; then
        _vantrel_tool_reply -W 'add remove --help'
      else
        _vantrel_tool_reply -d
      fi
      return ;;
  esac
  if [[ $cur == -* ]]; then
    _vantrel_tool_reply -W "$options"
  else
    _vantrel_tool_reply -f
  fi
}
complete -o filenames -F _vantrel_tool vantrel-tool
