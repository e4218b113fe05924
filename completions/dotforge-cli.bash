# bash completion for dotforge-cli                                                     -*- shell-script -*-
# The options of each command, the choices of those that take one, and file names where files are taken.

_dotforge_cli()
{
    local cur prev words cword
    _init_completion || return

    local i command=""
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            convert | preview | decode)
                command=${words[i]}
                break
                ;;
            -m | --module | -f | --format | -o | --output | --preview | -n | --name | --depfile | --threshold | \
                --dither | --palette | --transparent-index | --fit | --rotate | --flip | --scale | --look | --size)
                # The next word is this option's value, never a command.
                ((i++))
                ;;
            -*) ;;
            *)
                # The first source ends the search: a later word is a source named like a command.
                break
                ;;
        esac
    done

    case $prev in
        -m | --module)
            COMPREPLY=($(compgen -W 'color mono' -- "$cur"))
            return
            ;;
        -f | --format)
            COMPREPLY=($(compgen -W 'c asm bin' -- "$cur"))
            return
            ;;
        --look)
            COMPREPLY=($(compgen -W 'lcd oled paper' -- "$cur"))
            return
            ;;
        --dither)
            COMPREPLY=($(compgen -W 'none floyd-steinberg atkinson bayer4 bayer8' -- "$cur"))
            return
            ;;
        --rotate)
            COMPREPLY=($(compgen -W '90 180 270' -- "$cur"))
            return
            ;;
        --flip)
            COMPREPLY=($(compgen -W 'h v' -- "$cur"))
            return
            ;;
        --palette)
            _filedir '@(gpl|pal|bmp|png)'
            return
            ;;
        --preview)
            _filedir png
            return
            ;;
        -o | --output)
            case $command in
                preview) _filedir png ;;
                decode) _filedir '@(bmp|png)' ;;
                *) _filedir ;;
            esac
            return
            ;;
        --depfile)
            _filedir
            return
            ;;
        -n | --name | --threshold | --transparent-index | --fit | --scale | --size)
            # A name, a number or a size: nothing to offer.
            return
            ;;
    esac

    local general='-h --help'
    local by_colour='--threshold --dither --palette --transparent-index --linear --serpentine --invert'
    by_colour+=' --fit --rotate --flip'
    local options
    case $command in
        preview) options="-m --module --scale --look --grid -o --output $by_colour $general" ;;
        decode) options="-m --module --size --palette -o --output $general" ;;
        *) options="-m --module -f --format -o --output --preview -n --name --check --depfile $by_colour $general" ;;
    esac
    [[ -z $command ]] && options+=' --version'

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    case $command in
        decode) _filedir ;;
        "")
            _filedir '@(bmp|png)'
            # Before any source, the commands too.
            [[ $i -ge $cword ]] && COMPREPLY+=($(compgen -W 'convert preview decode' -- "$cur"))
            ;;
        *) _filedir '@(bmp|png)' ;;
    esac
} &&
    complete -F _dotforge_cli dotforge-cli

# ex: filetype=sh
