# NMEA sentences for the GPS scripts (sourced).

# nmea BODY: the sentence with its checksum, the XOR of the characters
# between "$" and "*".
nmea() {
  local body=$1 sum=0 i c
  for ((i = 0; i < ${#body}; i++)); do
    printf -v c '%d' "'${body:i:1}"
    sum=$((sum ^ c))
  done
  printf '$%s*%02X\r\n' "$body" "$sum"
}

# listens PORT: whether something accepts connections on 127.0.0.1:PORT.
listens() { exec 9<>"/dev/tcp/127.0.0.1/$1" && exec 9>&-; } 2>/dev/null
