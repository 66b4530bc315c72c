# bash completion for vantrel-tool: its commands, their options, and files
# or folders where an option or argument takes one.

_vantrel_tool() {
  local cur prev command
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  command=${COMP_WORDS[1]}
  local world='--game-objects --patch --mod --map --help'
  local drawing='-o --output --palette --threads --quiet'

  if [ "$COMP_CWORD" -eq 1 ]; then
    COMPREPLY=($(compgen -W 'db transtable resources map demo-world webmap objects npcs games --help --version' -- "$cur"))
    return
  fi
  case $prev in
    --patch|--game|-o|--output|--preview|--game-objects)
      if [ "$command" = map ] || [ "$command" = resources ] || [ "$command" = db ] || [ "$prev" = --preview ] || [ "$prev" = --game-objects ]; then
        COMPREPLY=($(compgen -f -- "$cur"))
      else
        COMPREPLY=($(compgen -d -- "$cur"))
      fi
      return ;;
    --format) COMPREPLY=($(compgen -W 'table csv json' -- "$cur")); return ;;
    --layout) COMPREPLY=($(compgen -W 'original exult' -- "$cur")); return ;;
    --roofs) COMPREPLY=($(compgen -W 'all 5 10' -- "$cur")); return ;;
    --kind) COMPREPLY=($(compgen -W 'eggs containers keys locks quantities fixed game carried npcs' -- "$cur")); return ;;
    --mod|--map|--palette|--threads|--region|--superchunk|--chunk|--scale|--name|--shape|--near|--at|--note|--text) return ;;
  esac
  local options
  case $command in
    db)
      if [ "$COMP_CWORD" -eq 2 ]; then
        COMPREPLY=($(compgen -W 'create list add delete extract note --help' -- "$cur"))
        return
      fi
      options='--name --kind --note --by-name -o --help' ;;
    transtable) options='--help' ;;
    resources) options='--game -o --user --quiet --help' ;;
    demo-world) options='--layout --preview --at --help' ;;
    map) options="$world $drawing --region --superchunk --chunk --scale --ground-only --roofs --grid" ;;
    webmap) options="$world $drawing --prerendered --empty" ;;
    objects) options="$world --name --format --shape --region --near --kind --text" ;;
    npcs) options="$world --name --format --at" ;;
    games)
      if [ "$COMP_CWORD" -eq 2 ]; then
        COMPREPLY=($(compgen -W 'add remove --help' -- "$cur"))
      else
        COMPREPLY=($(compgen -d -- "$cur"))
      fi
      return ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _vantrel_tool vantrel-tool
