// Placeholder until the host start-up lands.
int main() { return 0; }
