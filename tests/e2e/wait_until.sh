# The end-to-end scripts' wait: sourced by them; $e2e_name names the script in its message.

# Runs the command after $1 and $2 every 50 ms until it succeeds (status 0), or until $1
# seconds (a decimal number) have passed: then it says that it gave up waiting for $2 and
# returns 1, and the caller's fail says what it found instead. The deadline is counted in
# nanoseconds by the shell, as awk's printf "%d" stops at 2^31 in some awks.
wait_until() {
    local limit=$1 what=$2 deadline
    shift 2
    deadline=$(( $(date +%s%N) + $(awk -v s="$limit" 'BEGIN {printf "%.0f", s * 1e9}') ))
    until "$@"; do
        if [ "$(date +%s%N)" -ge "$deadline" ]; then
            echo "$e2e_name: gave up after $limit s waiting for $what" >&2
            return 1
        fi
        sleep 0.05
    done
}
