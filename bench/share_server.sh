# share_server.sh - the share test bed of the share benchmark and the sick-share test:
# an sshd of its own (bound to 127.0.0.1, an unprivileged port, keys made for the run,
# public-key login for the current user only, the file transfer subsystem only) and
# the sshfs mount through a relay in front of it. Sourced; the caller keeps the pids.

share_free_port() {  # [other port]: an unprivileged loopback port nobody listens on
  local p
  for _ in $(seq 100); do
    p=$((20000 + RANDOM % 40000))
    [ "$p" != "${1:-}" ] && [ -z "$(ss -Hltn "sport = :$p")" ] && { echo "$p"; return 0; }
  done
  return 1
}

share_listening() { [ -n "$(ss -Hltn "src 127.0.0.1 and sport = :$1")" ]; }

# share_start_sshd folder port: the sshd of share_write_sshd's configuration in the
# background (sshd_pid, its log in folder/sshd.log), listening within 10 s; else
# false, with share_error saying why.
share_start_sshd() {
  local dir=$1 port=$2
  share_error=
  timeout 10 /usr/sbin/sshd -t -f "$dir/sshd_config" || { share_error="sshd refuses its configuration"; return 1; }
  /usr/sbin/sshd -D -e -f "$dir/sshd_config" 2>"$dir/sshd.log" &
  sshd_pid=$!
  for _ in $(seq 100); do
    share_listening "$port" && return 0
    sleep 0.1
  done
  share_error="sshd did not start: $(tail -n 3 "$dir/sshd.log")"
  return 1
}

# share_write_sshd folder port: keys and configuration in the folder (0700).
share_write_sshd() {
  local dir=$1 port=$2
  timeout 30 ssh-keygen -q -t ed25519 -N '' -C vorla-share-host -f "$dir/host_key"
  timeout 30 ssh-keygen -q -t ed25519 -N '' -C vorla-share-user -f "$dir/user_key"
  cp "$dir/user_key.pub" "$dir/authorized_keys"
  cat >"$dir/sshd_config" <<EOF2
ListenAddress 127.0.0.1
Port $port
HostKey $dir/host_key
PidFile $dir/sshd.pid
AuthorizedKeysFile $dir/authorized_keys
AllowUsers $(id -un)
AuthenticationMethods publickey
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitEmptyPasswords no
PermitRootLogin prohibit-password
UsePAM no
# The keys live under /tmp, which the strict ownership check refuses; the folder is 0700.
StrictModes no
AllowTcpForwarding no
AllowAgentForwarding no
X11Forwarding no
PermitTTY no
ForceCommand internal-sftp
Subsystem sftp internal-sftp
EOF2
  # As root, sshd separates privileges into an empty folder it expects to exist.
  [ "$(id -u)" -ne 0 ] || mkdir -p -m 755 /run/sshd
}

# share_known_host folder relay_port: the host key as the relay's address shows it.
share_known_host() {
  echo "[127.0.0.1]:$2 $(cut -d ' ' -f 1,2 "$1/host_key.pub")" >"$1/known_hosts"
}

# share_sshfs folder relay_port remote mountpoint [sshfs options...]: run as a
# background job, it becomes sshfs in the foreground; the caller takes $! as its pid.
share_sshfs() {
  local dir=$1 port=$2 remote=$3 mnt=$4
  shift 4
  exec sshfs -f -F /dev/null -p "$port" \
    -o IdentityFile="$dir/user_key" -o IdentitiesOnly=yes -o BatchMode=yes \
    -o UserKnownHostsFile="$dir/known_hosts" -o GlobalKnownHostsFile=/dev/null \
    -o StrictHostKeyChecking=yes -o PasswordAuthentication=no \
    "$@" "$(id -un)@127.0.0.1:$remote" "$mnt"
}
